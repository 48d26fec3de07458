#pragma once

#include "frm_Properties_Empty.h"

#include <string>

// Stands in for the property dialog when that dialog has no page to show: it
// names the entry or the volume and offers only OK, which hides it again.
class frmPropertiesEmptyImpl : public frm_Properties_Empty {
    Q_OBJECT
public:
    frmPropertiesEmptyImpl();
    ~frmPropertiesEmptyImpl() override;

    // The name is UTF-8; a "*"-joined list is shown as one text.
    void setEntryMode(const std::string& aName);
    void setVolumeMode(const std::string& aName);
    void setInformationText(const std::string& aText);
    void setPathText(const std::string& aText);

public slots:
    void PushButton_Ok_clicked() override;

private:
    void setValue(const std::string& aName);
};
