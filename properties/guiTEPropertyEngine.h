#pragma once

#include "krnTEPropertyEngineHolder.h"
#include "tvcConventions.h"

#include <string>

class frmBREPropertyImpl;
class frmRightsFiltersImpl;
class frmSpaceRestrictionsImpl;

// The GUI side of the property tool: owns one business property engine and
// the tool's three dialogs, each made the first time it is asked for and kept
// (hidden or shown) until the engine is destroyed. The dialogs are built with
// this engine (their constructors take a guiTEPropertyEngine*) and reach the
// business engine through getkrnTEPropertyEngine; they never delete it.
class guiTEPropertyEngine : public krnTEPropertyEngineHolder {
public:
    TVC_EXCEPTION;

    guiTEPropertyEngine();
    ~guiTEPropertyEngine() override;
    guiTEPropertyEngine(const guiTEPropertyEngine&) = delete;
    guiTEPropertyEngine& operator=(const guiTEPropertyEngine&) = delete;

    // Creates and attaches the business engine; -777 when one is already attached.
    void Initialize();
    // Deletes the business engine, then the property, inherited-rights and
    // space-restriction dialogs that were made.
    void Terminate();

    frmBREPropertyImpl* getPropertyForm();
    frmRightsFiltersImpl* getRightsFiltersForm();
    frmSpaceRestrictionsImpl* getSpaceRestrictionsForm();
    // Hide, then show: an open dialog is shown again and reloads its data.
    void showRightsFiltersForm();
    void showSpaceRestrictionsForm();
    // Refreshes the property dialog for the business engine's current entry
    // and shows it; the path is only traced.
    void showPropertyForMountedDirectory(const std::string& aPath);

private:
    frmBREPropertyImpl* m_pPropertyForm = nullptr;
    frmRightsFiltersImpl* m_pRightsFiltersForm = nullptr;
    frmSpaceRestrictionsImpl* m_pSpaceRestrictionsForm = nullptr;
};
