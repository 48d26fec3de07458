#pragma once

#include "absConnection.h"
#include "guiExceptionProcessor.h"
#include "guiFileSystemEngineHolder.h"
#include "guiLoginEngine.h"
#include "tvcConventions.h"

#include <QPixmap>
#include <QString>
#include <QTreeWidget>

#include <list>
#include <memory>
#include <string>

class frmLoginImpl;
class krnOptionsEngine;
class viBRDirectoryViewItem;

// The tree in which the user picks a file-server volume or directory: the
// servers of the network at the top, their volumes below, the directories of
// each volume below those, each level loaded when first opened. When the user
// is not yet authenticated to a server, the view first tries an identity the
// user already has in the server's tree and otherwise brings up a login
// dialog of its own, opening the server once that login succeeds. The
// selection is reported as a server name and an entry path ("SYS:public/doc/").
class BRDirectoryView : public QTreeWidget, public guiFileSystemEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit BRDirectoryView(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~BRDirectoryView() override;

    // Adds an item for every server found; items already shown stay.
    void ReinitServerList();
    void setServer(const std::string& name);
    // Opens a server's tree along "VOL:dir/sub" and makes the directory named last current: the
    // server named by a "\\SERVER\" in front of the path, the first server without one.
    void setDir(const QString& path);

    std::string getSelectedServer() const;
    // The entry path of the current item: "SYS:" for a volume, "SYS:public/doc/" for a directory, else "".
    QString getSelectedPath() const;

    // True when the user is authenticated to the server on return; false when
    // the login dialog was brought up instead, or a failure was shown.
    bool loginToServer(viBRDirectoryViewItem* item, const std::string& serverName);
    // A record carrying the reference of a connection to the server.
    absConnection getServerConnection(const std::string& serverName);
    // Lists the subdirectories of a volume or directory item that has none yet; a failure leaves it empty.
    void expandDirectoryItem(viBRDirectoryViewItem* item);

    // What the map dialog sets. With the filter enabled and not every server
    // wanted, the view offers exactly the servers of the filter.
    void setScanServers(bool scan) { m_scanServers = scan; }
    bool getScanServers() const { return m_scanServers; }
    void setServerFilterEnabled(bool enabled) { m_serverFilterEnabled = enabled; }
    bool isServerFilterEnabled() const { return m_serverFilterEnabled; }
    void setShowAllServers(bool all) { m_showAllServers = all; }
    bool isShowAllServers() const { return m_showAllServers; }
    void addServerFilter(const std::string& name) { m_serverFilter.push_back(name); }
    void clearServerFilter() { m_serverFilter.clear(); }

    viBRDirectoryViewItem* getLoginCalledItem() const { return m_loginCalledItem; }
    void setLoginCalledItem(viBRDirectoryViewItem* item) { m_loginCalledItem = item; }
    frmLoginImpl* getLoginForm() const;

    const QPixmap* getServerPixmap() const { return &m_serverPixmap; }
    const QPixmap* getVolumePixmap() const { return &m_volumePixmap; }
    const QPixmap* getClosedFolderPixmap() const { return &m_closedFolderPixmap; }
    const QPixmap* getOpenFolderPixmap() const { return &m_openFolderPixmap; }
    const QPixmap* getLockedFolderPixmap() const { return &m_lockedFolderPixmap; }
    const QPixmap* getFilePixmap() const { return &m_filePixmap; }

    // Names of the server items added since the last ReinitServerList, compared upper-cased.
    void clearKnownServers() { m_knownServers.clear(); }
    void addKnownServer(const std::string& name);
    bool isServerKnown(const std::string& name) const;
    void addKnownServers(const std::list<std::string>& names);

    // Shows an item open or closed without running its loading; used by the items themselves.
    void setExpandedQuietly(QTreeWidgetItem* item, bool open);
    // Called by an item that is going away.
    void forgetItem(const viBRDirectoryViewItem* item);

public slots:
    // The view's login dialog logged in to a server: opens the item that asked for it.
    void onBrowserLogin(std::string serverName);

private:
    void addServerItem(const std::string& name);
    // The user's click has already changed the item; the item decides whether the change stands.
    void onOpenedOrClosed(QTreeWidgetItem* item, bool open);

    std::unique_ptr<krnOptionsEngine> m_optionsEngine;
    guiLoginEngine m_loginEngine;
    bool m_scanServers = false;
    bool m_serverFilterEnabled = false;
    std::list<std::string> m_serverFilter;
    bool m_showAllServers = true;
    std::list<std::string> m_knownServers;
    std::string m_serverName;
    viBRDirectoryViewItem* m_loginCalledItem = nullptr; // not owned
    bool m_applyingOpen = false;
    QPixmap m_serverPixmap;
    QPixmap m_volumePixmap;
    QPixmap m_closedFolderPixmap;
    QPixmap m_openFolderPixmap;
    QPixmap m_lockedFolderPixmap;
    QPixmap m_filePixmap;
};
