#pragma once

#include "frmLogout.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"

class guiLoginEngine;

// Asks whether to log out from all connections and, when the user agrees,
// logs out of every tree the workstation is logged in to. A failure is shown
// in the error dialog and the question stays open for another try.
class frmLogoutImpl : public frmLogout, public guiLoginEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmLogoutImpl(guiLoginEngine* engine);
    ~frmLogoutImpl() override;

    // Each showing puts up the banner of the current language.
    void setVisible(bool visible) override;

public slots:
    void onCancel() override;
    void onLogout() override;
};
