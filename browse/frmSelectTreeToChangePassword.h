#pragma once

#include "frmConnectionsImpl.h"
#include "guiLoginEngineHolder.h"

class guiLoginEngine;

// Lets the user pick the tree whose password is to be changed and hands it
// to the login engine's change-password dialog.
class frmSelectTreeToChangePassword : public frmConnectionsImpl, public guiLoginEngineHolder {
    Q_OBJECT
public:
    explicit frmSelectTreeToChangePassword(guiLoginEngine* engine);
    ~frmSelectTreeToChangePassword() override;

protected:
    void onAction() override;
};
