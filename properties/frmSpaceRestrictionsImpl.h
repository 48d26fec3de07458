#pragma once

#include "absSpaceRestriction.h"
#include "frmSpaceRestrictions.h"
#include "guiExceptionProcessor.h"
#include "guiTEPropertyEngineHolder.h"
#include "tvcConventions.h"

#include <QString>

// Sets the space restriction of the directory whose properties are open: no
// restriction, the full restriction, or a number of kilobytes. It reads the
// restriction afresh every time it is shown and, on OK, stores the choice and
// has the property dialog show the new value.
class frmSpaceRestrictionsImpl : public frmSpaceRestrictions,
                                 public guiTEPropertyEngineHolder,
                                 public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmSpaceRestrictionsImpl(guiTEPropertyEngine* anEngine);
    ~frmSpaceRestrictionsImpl() override;

    // Showing reads the current restriction first; a failed read propagates and the dialog stays hidden.
    void setVisible(bool visible) override;
    void setRestriction(absSpaceRestriction aRestriction);
    absSpaceRestriction getRestriction() const { return m_Restriction; }
    static QString formatKb(double aKiloBytes);
    void updateRestrictionInput();

public slots:
    void onPushButton_Cancel_Clicked() override;
    void onPushButton_OK_Clicked() override;
    void onLineEdit_InputR_Changed() override;
    void radioButton_FullR_stateChanged(int aState) override;
    void radioButton_NoR_stateChanged(int aState) override;
    void radioButton_InputR_stateChanged(int aState) override;

private:
    void refreshPropertyForm();

    absSpaceRestriction m_Restriction;
};
