#pragma once

#include "browseTestSupport.h"
#include "guiTEPropertyEngine.h"
#include "simnetFixture.h"
#include "tvcTestSupport.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class frmBREPropertyImpl;
class krnTEPropertyEngine;

namespace tvctest {

// The default simulated network (see simnetFixture.h) with a private home
// folder, one user logged in to the tree ACME and the server FS1, and the
// property tool's GUI engine of one tray entry.
class PropertyWorkstation {
public:
    PropertyWorkstation();
    ~PropertyWorkstation();

    SimNet& net() { return m_net; }
    guiTEPropertyEngine& engine() { return *m_engine; }
    krnTEPropertyEngine& krn();

    // Logs the workstation in through the login engine, as the login dialog would.
    void login(const std::string& user, const std::string& context, const std::string& password);
    // The administrator (Supervisor on DATA), Alice (RWCEMF on DATA:home/alice) or Bob (RF on DATA:public).
    void loginAdmin() { login("admin", "Acme", "admin-pw"); }
    void loginAlice() { login("alice", "Sales.Acme", "alice-pw"); }

    // What the tray's object-properties tool does for a chosen entry: server
    // and path on the business engine, then hide, reset the tree, refresh and show.
    frmBREPropertyImpl* open(const std::string& entryPath, bool rightsOnly = false);

    // The switches of the property pages in the system-wide "file_browser.conf".
    void setPageOptions(bool fileFolder, bool rights, bool volumeInformation, bool volumeStatistics);

private:
    SimNet m_net;
    TempDir m_home;
    ScopedEnv m_homeEnv;
    std::unique_ptr<guiTEPropertyEngine> m_engine;
};

// A child widget by its object name; fails the test when there is none.
template <class W> W* child(const QObject* parent, const char* name) {
    W* widget = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << "no widget " << name;
    return widget;
}

// The titles of the tabs of the property dialog, left to right.
QStringList tabTitles(const frmBREPropertyImpl* dialog);

} // namespace tvctest
