#pragma once

#include "frmConnectionsImpl.h"
#include "guiLoginEngineHolder.h"

class guiLoginEngine;

// The connections dialog proper: lists the tree logins and the server
// connections and detaches (logs out of) the one the user picks. It stays
// open after a detach and shows the list as it is then.
class frmAllConnections : public frmConnectionsImpl, public guiLoginEngineHolder {
    Q_OBJECT
public:
    explicit frmAllConnections(guiLoginEngine* engine);
    ~frmAllConnections() override;

protected:
    void onAction() override;
};
