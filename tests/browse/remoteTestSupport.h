#pragma once

#include "simnetFixture.h"

#include <QStringList>

#include <string>

class QTreeWidgetItem;
class QTreeWidget;

namespace tvctest {

// A workstation on a small network for the server directory view:
//   tree ACME (context Acme): alice "alice-pw"; servers FS1 and FS2
//     FS1: SYS (0) with public/doc, public/img, login and a file; DATA (2), empty
//     FS2: SYS (0), MAIL (1)
//   tree GLOBEX (context Globex): grace "grace-pw"; server LONE with VOL1 (0) holding projects/
//     and server ROGUE with VOL1 (0), which names ACME as its tree
//   service location on; the scan finds "fs1" (FS1 in another spelling) and LONE
// The user's home is private and keeps login scripts from running after a login.
class RemoteWorkstation {
public:
    RemoteWorkstation();

    SimNet& net() { return m_net; }
    // A directory login to the tree, as the login dialog would make it.
    void loginTree(const std::string& user, const std::string& context, const std::string& password,
                   const std::string& tree);
    void setServiceLocation(bool enabled);
    // The authentication state of the workstation's connection to the server; -1 without one.
    int authenticationState(const std::string& server);

private:
    SimNet m_net;
    TempDir m_home;
    ScopedEnv m_homeEnv;
};

// The column-0 texts of the item's children (of the top level for a null item).
QStringList childTexts(QTreeWidget& view, QTreeWidgetItem* item = nullptr);
// The child of the item (top level for null) with that text; fails the test without one.
QTreeWidgetItem* childNamed(QTreeWidget& view, QTreeWidgetItem* item, const QString& text);

} // namespace tvctest
