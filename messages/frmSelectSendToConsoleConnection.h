#pragma once

#include "frmConnectionsImpl.h"
#include "guiMessangerEngineHolder.h"

// Lists the workstation's connections so the user can pick the server whose
// console a message goes to; Select opens the send-to-console dialog.
class frmSelectSendToConsoleConnection : public frmConnectionsImpl, public guiMessangerEngineHolder {
    Q_OBJECT
public:
    explicit frmSelectSendToConsoleConnection(guiMessangerEngine* engine);
    ~frmSelectSendToConsoleConnection() override;

protected:
    void onAction() override;
};
