#pragma once

#include "EffectiveRightsForm.h"
#include "absTrusteeEntry.h"
#include "guiTEPropertyEngineHolder.h"

#include <string>

class QCheckBox;

// Shows, read only, the rights one trustee entry carries: its name, its path
// and the eight rights. It never reads the network and writes nothing back.
class frmEffectiveRightsImpl : public EffectiveRightsForm, public guiTEPropertyEngineHolder {
    Q_OBJECT
public:
    // The engine is kept but not used.
    explicit frmEffectiveRightsImpl(guiTEPropertyEngine* anEngine);
    ~frmEffectiveRightsImpl() override;

    void setTrusteeEntry(const absTrusteeEntry& anEntry);
    // The entry with its flags taken from the boxes (which the user cannot change).
    absTrusteeEntry getTrusteeEntry();
    void setTrusteeName(const std::string& aName);
    void setPathName(const std::string& aPath);

public slots:
    void PushButton_Close_clicked() override;

private:
    // The box of each flag, flag 0 (Supervisor) to 7 (Access Control).
    QCheckBox* box(int aFlag) const;

    absTrusteeEntry m_TrusteeEntry;
};
