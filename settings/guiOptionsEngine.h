#pragma once

#include "krnOptionsEngineHolder.h"
#include "optAppearance.h"
#include "tvcConventions.h"
#include "tvcTrayEngineHolder.h"

class QDialog;

// Owns the tray program's long-lived options engine and remembers the tray
// engine that made it. It has no widgets of its own.
class guiOptionsEngine : public krnOptionsEngineHolder, public tvcTrayEngineHolder {
public:
    TVC_EXCEPTION;

    explicit guiOptionsEngine(tvcTrayEngine* aTrayEngine);
    ~guiOptionsEngine() override;
    guiOptionsEngine(const guiOptionsEngine&) = delete;
    guiOptionsEngine& operator=(const guiOptionsEngine&) = delete;

    void Initialize();
    void Terminate();

    optAppearance getAppearanceOptions();
    void setAppearanceOptions(optAppearance group);

    // Hides the dialog and shows it again through its own show, which refills it.
    void ShowDialog(QDialog* aDialog);
    void ShowOptionsForm();
};
