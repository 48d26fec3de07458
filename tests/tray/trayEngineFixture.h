#pragma once

// A tray engine on a simulated workstation, made on first use, with logins made
// the way the login dialog makes them and the menu opened the way the user opens it.
#include "absLoginObject.h"
#include "absTree.h"
#include "krnLoginEngine.h"
#include "loginTestSupport.h"
#include "simnetFixture.h"
#include "tvcTestSupport.h"
#include "tvcTrayEngine.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace traytest {

struct Login {
    std::string user, context, password, tree;
};

inline void login(const Login& who) {
    absLoginObject object;
    object.setUserName(who.user);
    object.setContext(who.context);
    object.setPassword(who.password);
    object.setTree(who.tree);
    krnLoginEngine engine;
    engine.doLoginOperation(&object);
}

inline void logout(const std::string& tree) {
    krnLoginEngine engine;
    engine.doLogoutOperation(absTree(tree), false);
}

// The default network of tvctest::SimNet with a private home folder.
class DefaultWorkstation {
public:
    DefaultWorkstation() : m_homeEnv("HOME", m_home.path().c_str()) {}
    tvctest::SimNet& net() { return m_net; }
    const std::string& home() const { return m_home.path(); }

private:
    tvctest::SimNet m_net;
    tvctest::TempDir m_home;
    tvctest::ScopedEnv m_homeEnv;
};

template <class Station> class TrayEngineFixture : public ::testing::Test {
protected:
    TrayEngineFixture() {
        moduleVersion("1.2.0-11");
        std::filesystem::create_directories(station.net().path("/etc/opt/tarvex/tvc"));
    }
    ~TrayEngineFixture() override {
        // The engine's dialogs and connections go before the network they show.
        m_engine.reset();
    }

    void moduleVersion(const std::string& version) {
        std::filesystem::create_directories(station.net().path("/proc/tvxfs"));
        tvctest::writeFile(station.net().path("/proc/tvxfs/Version"),
                           "Tvxfs Version=" + version + "\nTvxfsd Version=" + version + "\n");
    }
    void switches(const std::string& text) {
        tvctest::writeFile(station.net().path("/etc/opt/tarvex/tvc/tray_app.conf"), text);
    }

    tvcTrayEngine& engine() {
        if (!m_engine)
            m_engine = std::make_unique<tvcTrayEngine>();
        return *m_engine;
    }
    tvcTrayMenu& menu() { return *engine().gettvcTrayMenu(); }
    // Opens the menu as the user does: the check runs before it shows.
    void openMenu() { emit menu().aboutToShow(); }
    // The titles of the per-tree submenus, top to bottom.
    std::vector<std::string> adminMenus() {
        std::vector<std::string> titles;
        for (QAction* action : menu().actions())
            if (action->menu() != nullptr && action->menu() != menu().m_pUserAdminMenu &&
                action->text().startsWith("User Administration for "))
                titles.push_back(action->text().toStdString());
        return titles;
    }

    Station station;
    std::unique_ptr<tvcTrayEngine> m_engine;
};

} // namespace traytest
