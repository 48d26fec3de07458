/*
 * Tests the four option groups directly against an ini register pointed at a temporary folder. It
 * covers defaults from an empty register, each administrator key switching only its own flag, the
 * boolean spellings appearance accepts, round trips for the user groups, administrator groups that
 * never save, case-sensitive equality and copies that stay independent. The fixture's write helper
 * replaces a file and then calls reinit, so the register forgets what it read before. Tests that
 * save call sync before reading the file back.
 */
#include "optAppearance.h"
#include "optBREProperties.h"
#include "optExternalApps.h"
#include "optQonfTrayApp.h"
#include "tvcTestSupport.h"
#include "vkIniRegister.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tvctest::pathExists;
using tvctest::readFile;
using tvctest::TempDir;
using tvctest::writeFile;

// Pairs a stored key with the getter that reads it, so one loop can switch each key off and check
// every flag.
struct FlagRow {
    const char* key;
    std::function<bool(const optQonfTrayApp&)> get;
};

// The tray menu keys of tray_app.conf; each must read true when absent.
const std::vector<FlagRow> trayFlags = {
    {"Enable_Tray_App", &optQonfTrayApp::getEnableTrayApp},
    {"Tray_App_Tray_Icon", &optQonfTrayApp::getTrayAppTrayIcon},
    {"Tarvex_Login", &optQonfTrayApp::getTarvexLogin},
    {"Tarvex_Logout", &optQonfTrayApp::getTarvexLogout},
    {"Tarvex_Connections", &optQonfTrayApp::getTarvexConnections},
    {"Change_Password", &optQonfTrayApp::getChangePassword},
    {"Tarvex_Map_Directory", &optQonfTrayApp::getTarvexMapDirectory},
    {"Disconnect_Tarvex_Mapped_Directory", &optQonfTrayApp::getDisconnectTarvexMappedDirectory},
    {"Tarvex_Utilities", &optQonfTrayApp::getTarvexUtilities},
    {"User_Preferences", &optQonfTrayApp::getUserPreferences},
    {"System_Settings", &optQonfTrayApp::getSystemSettings},
    {"Tarvex_Client_Documentation", &optQonfTrayApp::getTarvexClientDocumentation},
    {"User_Administration", &optQonfTrayApp::getUserAdministration},
};

// The same pairing for the property page keys of file_browser.conf.
struct PageRow {
    const char* key;
    std::function<bool(const optBREProperties&)> get;
};

const std::vector<PageRow> pageFlags = {
    {"File_Folder_Information", &optBREProperties::getFileFolderInformation},
    {"Tarvex_Rights", &optBREProperties::getTarvexRights},
    {"Volume_Information", &optBREProperties::getVolumeInformation},
    {"Volume_Statistics", &optBREProperties::getVolumeStatistics},
};

class OptionGroups : public ::testing::Test {
protected:
    // The location is set before any load, so the register reads and writes only inside the
    // temporary folder.
    OptionGroups() { reg.setLocation(dir.path()); }
    void write(const std::string& file, const std::string& text) {
        writeFile(dir.file(file), text);
        // Without reinit the register could still serve the text of an earlier write in the same
        // test.
        reg.reinit();
    }
    TempDir dir;
    vkIniRegister reg;
};

TEST_F(OptionGroups, anEmptyRegisterGivesEveryDefault) {
    optQonfTrayApp tray;
    tray.load(&reg);
    for (const auto& row : trayFlags)
        EXPECT_TRUE(row.get(tray)) << row.key;

    optBREProperties pages;
    pages.load(&reg);
    for (const auto& row : pageFlags)
        EXPECT_TRUE(row.get(pages)) << row.key;

    optAppearance appearance;
    // The constructor default and the load default differ: a new group has the tray off, while an
    // empty register turns it on.
    EXPECT_FALSE(appearance.getUseTray()) << "a new group has the tray switch off";
    appearance.load(&reg);
    EXPECT_TRUE(appearance.getUseTray());

    optExternalApps apps;
    EXPECT_EQ(apps.getDefaultFileBrowser(), "");
    apps.load(&reg);
    // With nothing stored, loading supplies both command defaults instead of keeping the empty
    // strings of a new group.
    EXPECT_EQ(apps.getDefaultFileBrowser(), "konqueror");
    EXPECT_EQ(apps.getDefaultInternetBrowser(), "kfmclient exec");
}

TEST_F(OptionGroups, eachTrayMenuKeySwitchesOnlyItsOwnFlag) {
    for (const auto& off : trayFlags) {
        // Keys stand outside any section; a section of the same key names must not count.
        write("tray_app.conf", std::string(off.key) + "=no\n[other]\nTarvex_Login=no\n");
        optQonfTrayApp tray;
        tray.load(&reg);
        for (const auto& row : trayFlags)
            EXPECT_EQ(row.get(tray), row.key != off.key) << "stored off: " << off.key << ", checked: " << row.key;
    }
}

TEST_F(OptionGroups, eachPropertyPageKeySwitchesOnlyItsOwnFlag) {
    for (const auto& off : pageFlags) {
        write("file_browser.conf", std::string(off.key) + "=no\n");
        optBREProperties pages;
        pages.load(&reg);
        for (const auto& row : pageFlags)
            EXPECT_EQ(row.get(pages), row.key != off.key) << "stored off: " << off.key << ", checked: " << row.key;
    }
}

TEST_F(OptionGroups, appearanceAcceptsOnlyYesTrueAndOne) {
    // Only yes, 1 and true in any letter case count as true. The texts on, empty and "yes please"
    // all read false.
    const struct {
        const char* stored;
        bool useTray;
    } rows[] = {{"yes", true}, {"True", true}, {"TRUE", true}, {"1", true},          {"no", false},
                {"0", false},  {"on", false},  {"", false},    {"yes please", false}};
    for (const auto& row : rows) {
        write("appearance.ini", std::string("[appearance]\nusetray=") + row.stored + "\n");
        optAppearance appearance;
        // The group starts at the opposite value, so a row cannot pass just by keeping its
        // starting value.
        appearance.setUseTray(!row.useTray);
        appearance.load(&reg);
        EXPECT_EQ(appearance.getUseTray(), row.useTray) << "stored [" << row.stored << "]";
    }
}

TEST_F(OptionGroups, userGroupsSaveWhatTheyLoadBack) {
    for (bool useTray : {false, true}) {
        optAppearance appearance;
        appearance.setUseTray(useTray);
        appearance.save(&reg);
        // sync puts the register's contents on disk before readFile looks at the file.
        reg.sync();
        EXPECT_EQ(readFile(dir.file("appearance.ini")),
                  std::string("[appearance]\nusetray=") + (useTray ? "yes" : "no") + "\n");
        optAppearance loaded;
        loaded.setUseTray(!useTray);
        reg.reinit();
        loaded.load(&reg);
        EXPECT_EQ(loaded.getUseTray(), useTray);
    }

    optExternalApps apps;
    apps.setDefaultFileBrowser("thunar --daemon");
    // An empty command is kept on purpose, to check that it is stored as an empty value.
    apps.setDefaultInternetBrowser("");
    apps.save(&reg);
    reg.sync();
    // The external applications group goes into the file named history, and both keys are written
    // even when one is empty.
    EXPECT_EQ(readFile(dir.file("history")),
              "[external applications]\nDefaultFileBrowser=thunar --daemon\nDefaultInternetBrowser=\n");
    optExternalApps loaded;
    reg.reinit();
    loaded.load(&reg);
    EXPECT_TRUE(loaded.equals(apps)) << "an empty stored command is a command, not a missing one";
}

TEST_F(OptionGroups, administratorGroupsNeverWrite) {
    optQonfTrayApp tray;
    // save is called on both administrator groups. After sync, neither of their files may exist.
    tray.save(&reg);
    optBREProperties pages;
    pages.save(&reg);
    reg.sync();
    EXPECT_FALSE(pathExists(dir.file("tray_app.conf")));
    EXPECT_FALSE(pathExists(dir.file("file_browser.conf")));
}

TEST_F(OptionGroups, externalApplicationsCompareCaseSensitively) {
    optExternalApps a, b;
    a.setDefaultFileBrowser("Konqueror");
    b.setDefaultFileBrowser("konqueror");
    // Equality compares the command texts with letter case, so two spellings of one command
    // differ.
    EXPECT_FALSE(a.equals(b));
    b.setDefaultFileBrowser("Konqueror");
    EXPECT_TRUE(a.equals(b));
    b.setDefaultInternetBrowser("x");
    EXPECT_FALSE(a.equals(b));
}

TEST_F(OptionGroups, aCopyKeepsItsValuesWhenTheOriginalLoadsAgain) {
    write("tray_app.conf", "Tarvex_Login=no\n");
    optQonfTrayApp tray;
    tray.load(&reg);
    // The copy is taken while Tarvex_Login is no; reloading the original must not change it.
    const optQonfTrayApp copy = tray;
    write("tray_app.conf", "Tarvex_Login=yes\n");
    tray.load(&reg);
    EXPECT_TRUE(tray.getTarvexLogin());
    EXPECT_FALSE(copy.getTarvexLogin());

    optExternalApps apps;
    apps.load(&reg);
    optExternalApps appsCopy(apps);
    apps.setDefaultFileBrowser("changed");
    // The copy keeps the loaded default after the original's setter changes its own value.
    EXPECT_EQ(appsCopy.getDefaultFileBrowser(), "konqueror");
}

} // namespace
