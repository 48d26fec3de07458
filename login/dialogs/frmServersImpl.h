#pragma once

#include "absServer.h"
#include "bcpConnection2.h"
#include "frmServers.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"
#include "vkBDAPTreeSource.h"

#include <list>
#include <memory>
#include <string>

class frmSLPWarningImpl;
class guiLoginEngine;
class vkBDAPTreeView;

// Lets the user choose the server of a login and puts its name into the login
// dialog's server field. With a tree named (and reachable) it browses that
// tree's containers down to its server objects; otherwise it lists the servers
// of the workstation's connections and those a network scan finds, each name
// once whatever its letter case. Every opening starts afresh.
class frmServersImpl : public frmServers, public guiLoginEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmServersImpl(guiLoginEngine* engine);
    ~frmServersImpl() override;

    // Showing chooses the mode and fills it; hiding empties both views.
    void setVisible(bool visible) override;

    void reinitGUIServersList();
    // The chosen server: a server object of the tree, or the selected list entry; empty otherwise.
    std::string getSelectedServerName();

    void setTreeName(const std::string& treeName) { m_TreeName = treeName; }
    std::string getTreeName() const { return m_TreeName; }
    std::string getLastSelectedServer() const { return m_LastSelectedServer; }

    bool getScanServers() const { return m_ScanServers; }
    void setScanServers(bool value) { m_ScanServers = value; }
    bool getListConnectedServers() const { return m_ListConnectedServers; }
    void setListConnectedServers(bool value) { m_ListConnectedServers = value; }

    // The duplicate filter: names are kept and compared upper-cased.
    void clearServerNames();
    bool containsServerName(const std::string& name) const;
    void addServerName(const std::string& name);
    void addServerNames(const std::list<std::string>& names);

    vkBDAPTreeSource* getTreeSource() { return &m_TreeSource; }
    vkBDAPTreeView* getTreeView() const;
    BCP::bcpConnection2& getConnection() { return m_Connection; }
    std::string getCurrentServer() const { return m_CurrentServer; }
    void setCurrentServerName(const std::string& name) { m_CurrentServer = name; }
    // Forgets the connection of the current server when another one becomes current.
    void switchCurrentServer(const std::string& aServerName);

    frmSLPWarningImpl* getSLPWarning() const { return m_pSLPWarning.get(); }

signals:
    void onServerSelected(absServer server);

public slots:
    void onListViewServersSelectionChanged() override;
    void onBDAPTreeViewSelectionChanged() override;
    void onPushButtonCancelClicked() override;
    void onPushButtonOkClicked() override;

private:
    void addServer(const std::string& name);
    // True when the tree could be reached and its view set up.
    bool showTree(const std::string& typed, const std::string& resolved);
    void resetTreeView();

    bool m_ScanServers = true;
    std::unique_ptr<frmSLPWarningImpl> m_pSLPWarning;
    bool m_ListConnectedServers = true;
    std::list<std::string> m_ServerNames;
    std::string m_LastSelectedServer;
    vkBDAPTreeSource m_TreeSource;
    std::string m_CurrentServer;
    std::string m_TreeName;
    BCP::bcpConnection2 m_Connection{0, 0};
};
