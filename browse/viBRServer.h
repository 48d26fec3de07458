#pragma once

#include "absBRServer.h"
#include "viBRDirectoryViewItem.h"

#include <QPixmap>

// A file server in the server directory view. Its volumes are listed the first
// time it is opened, once the user is authenticated to it.
class viBRServer : public viBRDirectoryViewItem {
public:
    // Top-level, with the open marker at once.
    explicit viBRServer(QTreeWidget* view);
    viBRServer(QTreeWidget* view, QTreeWidgetItem* parent);
    ~viBRServer() override;

    // Shows the server's name and icon; the item's server name is set apart with setServerName.
    void setServer(const absBRServer& server);
    absBRServer getServer() const { return m_server; }
    QPixmap getServerPixmap() const;

    // Stays closed, with the login dialog up, while the user is not authenticated to the server.
    void setOpen(bool open) override;

private:
    absBRServer m_server;
};
