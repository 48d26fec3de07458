#pragma once

#include "absConnection.h"
#include "frmConnectionsImpl.h"

// Lets the user pick a server connection before mapping a directory; Select
// hides it and hands the chosen connection on through onConnectionSelected.
class frmSelectMountConnection : public frmConnectionsImpl {
    Q_OBJECT
public:
    frmSelectMountConnection();
    ~frmSelectMountConnection() override;

signals:
    // The connection whose server the map dialog starts from.
    void onConnectionSelected(const absConnection& connection);

protected:
    void onAction() override;
};
