#pragma once

#include "frmConnectionsImpl.h"
#include "guiMountEngineHolder.h"

class guiMountEngine;

// Lets the user pick a server connection before mapping a directory; Select
// hides it and opens the map dialog.
class frmSelectMountConnection : public frmConnectionsImpl, public guiMountEngineHolder {
    Q_OBJECT
public:
    explicit frmSelectMountConnection(guiMountEngine* engine);
    ~frmSelectMountConnection() override;

protected:
    void onAction() override;
};
