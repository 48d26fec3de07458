#pragma once

#include "frmConnectionsImpl.h"
#include "guiMessangerEngineHolder.h"

// Lists the workstation's connections so the user can pick the server whose
// users and groups a message goes to; Select opens the send-message dialog.
class frmSelectSendToUserConnection : public frmConnectionsImpl, public guiMessangerEngineHolder {
    Q_OBJECT
public:
    explicit frmSelectSendToUserConnection(guiMessangerEngine* engine);
    ~frmSelectSendToUserConnection() override;

protected:
    void onAction() override;
};
