/*
 * Tests krnOptionsEngine on a SettingsWorkstation. The engine reads the administrator's files
 * under TVC_SYSROOT/etc/opt/tarvex/tvc and never writes there. It reads and writes per-user files
 * under HOME/.tarvex/tvc, or under a private folder in TMPDIR when HOME cannot be used.
 * Table-driven tests cover every system key, the appearance and external application groups, the
 * start-up login profile, the script histories, start-up maps, the DHCP lease, the desktop
 * commands, where user files go, which methods trace an entry line, and the holder. Tests that
 * reuse one engine across rows check that each read sees the file as it is now; tests that build a
 * fresh engine per row check what a new engine sees.
 */
#include "bcpException.h"
#include "krnOptionsEngine.h"
#include "krnOptionsEngineHolder.h"
#include "settingsWorkstation.h"
#include "tvcUserDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Entries = SettingsWorkstation::Entries;
using tvctest::pathExists;
using tvctest::ScopedEnv;
using tvctest::writeFile;

// Turns a flag into "true" or "false", so boolean and text settings can share one string column in
// the tables.
std::string text(bool value) {
    return value ? "true" : "false";
}

// Returns 0 when stat fails, for example for a missing file. Tests compare inodes to tell an
// untouched file from one that was rewritten.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// --- the administrator's files -------------------------------------------------------------------------------------

struct SystemRow {
    // The administrator file that holds the key, relative to the administrator's folder.
    const char* file;
    const char* key;
    // The text written for the key; it is chosen to differ from the default.
    const char* stored;
    // Reads the setting through the engine and gives it as text, so every kind of value compares
    // as a string.
    std::function<std::string(krnOptionsEngine&)> read;
    // The expected result when the file is absent.
    std::string whenMissing;
    // The expected result once the stored line is in place.
    std::string whenStored;
};

// Takes the home folder because the map link location defaults to it, and its stored %HOME expands
// to it.
std::vector<SystemRow> systemRows(const std::string& home) {
    using E = krnOptionsEngine;
    // tray and page turn a group getter into a row reader that fetches the group from the engine
    // on every call, so each read goes through the engine again.
    auto tray = [](bool (optQonfTrayApp::*get)() const) {
        return [get](E& e) { return text((e.getQonfTrayAppOptions().*get)()); };
    };
    auto page = [](bool (optBREProperties::*get)() const) {
        return [get](E& e) { return text((e.getBREPropertiesOptions().*get)()); };
    };
    return {
        {"login.conf", "Default_Tree", "ACME", &E::getDefaultTree, "", "ACME"},
        {"login.conf", "Default_Server", "FS1", &E::getDefaultServer, "", "FS1"},
        {"login.conf", "Default_Context", "OU=Sales.O=Acme", &E::getDefaultContext, "", "OU=Sales.O=Acme"},
        {"login.conf", "Advanced_Button", "no", [](E& e) { return text(e.isAdvancedButton()); }, "true", "false"},
        {"login.conf", "Clear_Username", "yes", [](E& e) { return text(e.isClearUsername()); }, "false", "true"},
        {"login.conf", "Allow_Dots_In_Username", "1", [](E& e) { return text(e.isDotsAllowed()); }, "false", "true"},
        {"login.conf", "BroadcastEnabled", "no", [](E& e) { return text(e.isBroadcastEnabled()); }, "true", "false"},
        {"map.conf", "Map_Link_Default_Location", "%HOME/Network", &E::getMapLinkDefaultLocation, home,
         home + "/Network"},
        {"map.conf", "First_Network_Drive", "h", [](E& e) { return std::string(1, e.getFirstNetworkDrive()); }, "F",
         "H"},
        {"protocol.conf", "DHCP_Tree", "no", [](E& e) { return text(e.getDhcpPreferences().getIsPreferedTree()); },
         "true", "false"},
        {"protocol.conf", "DHCP_Context", "no",
         [](E& e) { return text(e.getDhcpPreferences().getIsPreferedContext()); }, "true", "false"},
        {"protocol.conf", "DHCP_Server", "no", [](E& e) { return text(e.getDhcpPreferences().getIsPreferedServer()); },
         "true", "false"},
        {"tray_app.conf", "Enable_Tray_App", "no", tray(&optQonfTrayApp::getEnableTrayApp), "true", "false"},
        {"tray_app.conf", "Tray_App_Tray_Icon", "no", tray(&optQonfTrayApp::getTrayAppTrayIcon), "true", "false"},
        {"tray_app.conf", "Tarvex_Login", "no", tray(&optQonfTrayApp::getTarvexLogin), "true", "false"},
        {"tray_app.conf", "Tarvex_Logout", "no", tray(&optQonfTrayApp::getTarvexLogout), "true", "false"},
        {"tray_app.conf", "Tarvex_Connections", "no", tray(&optQonfTrayApp::getTarvexConnections), "true", "false"},
        {"tray_app.conf", "Change_Password", "no", tray(&optQonfTrayApp::getChangePassword), "true", "false"},
        {"tray_app.conf", "Tarvex_Map_Directory", "no", tray(&optQonfTrayApp::getTarvexMapDirectory), "true", "false"},
        {"tray_app.conf", "Disconnect_Tarvex_Mapped_Directory", "no",
         tray(&optQonfTrayApp::getDisconnectTarvexMappedDirectory), "true", "false"},
        {"tray_app.conf", "Tarvex_Utilities", "no", tray(&optQonfTrayApp::getTarvexUtilities), "true", "false"},
        {"tray_app.conf", "User_Preferences", "no", tray(&optQonfTrayApp::getUserPreferences), "true", "false"},
        {"tray_app.conf", "System_Settings", "no", tray(&optQonfTrayApp::getSystemSettings), "true", "false"},
        {"tray_app.conf", "Tarvex_Client_Documentation", "no", tray(&optQonfTrayApp::getTarvexClientDocumentation),
         "true", "false"},
        {"tray_app.conf", "User_Administration", "no", tray(&optQonfTrayApp::getUserAdministration), "true", "false"},
        {"file_browser.conf", "File_Folder_Information", "no", page(&optBREProperties::getFileFolderInformation),
         "true", "false"},
        {"file_browser.conf", "Tarvex_Rights", "no", page(&optBREProperties::getTarvexRights), "true", "false"},
        {"file_browser.conf", "Volume_Information", "no", page(&optBREProperties::getVolumeInformation), "true",
         "false"},
        {"file_browser.conf", "Volume_Statistics", "no", page(&optBREProperties::getVolumeStatistics), "true", "false"},
    };
}

TEST(SystemSettings, everyKeyGivesItsDefaultThenWhatTheAdministratorStored) {
    SettingsWorkstation ws;
    krnOptionsEngine engine; // one engine for all: each read must see the file as it is now
    for (const auto& row : systemRows(ws.home())) {
        SCOPED_TRACE(std::string(row.file) + " " + row.key);
        // Several rows share a file such as login.conf, so the file is removed first; otherwise an
        // earlier row's write would hide the missing case.
        tvctest::removeTree(ws.systemFile(row.file));
        EXPECT_EQ(row.read(engine), row.whenMissing);
        // Keys stand outside any section; the same key inside a section is not it.
        ws.writeSystem(row.file, std::string("# administrator\n") + row.key + "=" + row.stored + "\n[x]\n" + row.key +
                                     "=" + row.whenMissing + "\n");
        // The section below the top-level key holds the default value, so a reader that took the
        // sectioned key would return whenMissing. For example, Advanced_Button=no at the top must
        // read false even though [x] says true.
        EXPECT_EQ(row.read(engine), row.whenStored);
        // Removed again, so the next row that shares this file starts with no file.
        tvctest::removeTree(ws.systemFile(row.file));
    }
}

TEST(SystemSettings, theEngineNeverWritesTheAdministratorsFolder) {
    SettingsWorkstation ws;
    {
        krnOptionsEngine engine;
        // Each getter loads a group from the administrator's files, and the setter writes a user
        // group. Any file any of them created under the system root would fail the checks below.
        engine.getQonfTrayAppOptions();
        engine.getBREPropertiesOptions();
        engine.getAppearanceOptions();
        optAppearance on;
        on.setUseTray(true);
        engine.setAppearanceOptions(on);
    }
    // The administrator's folder is neither made nor written.
    EXPECT_FALSE(std::filesystem::exists(ws.sysroot() + "/etc/opt/tarvex/tvc"));
    // The system root itself may not exist, because nothing in the test creates it.
    if (std::filesystem::exists(ws.sysroot())) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(ws.sysroot())) {
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
        }
    }
}

TEST(SystemSettings, mapLinkLocationExpandsHomeAndUser) {
    SettingsWorkstation ws;
    // The current account's name, which %user in the stored location expands to.
    const std::string user = getpwuid(getuid())->pw_name;
    const struct {
        const char* stored; // nullptr: no key
        std::string expected;
    } rows[] = {
        {nullptr, ws.home()},
        {"", ws.home()},
        {"%HOME/Network", ws.home() + "/Network"},
        {"%HOME/a/%HOME/b", ws.home() + "/a/" + ws.home() + "/b"},
        {"/mnt/%user/net", "/mnt/" + user + "/net"},
        {"/srv/net", "/srv/net"},
    };
    krnOptionsEngine engine;
    for (const auto& row : rows) {
        // A null row writes an empty map.conf, so a missing key and an empty value both fall back
        // to the home folder. Every %HOME is replaced; for example, %HOME/a/%HOME/b gives
        // home/a/home/b.
        ws.writeSystem("map.conf", row.stored ? std::string("Map_Link_Default_Location=") + row.stored + "\n" : "");
        EXPECT_EQ(engine.getMapLinkDefaultLocation(), row.expected) << (row.stored ? row.stored : "(missing)");
    }

    // A home folder whose name holds the placeholder is inserted once, not expanded again.
    const std::string oddHome = ws.root() + "/h%HOME";
    // The engine was built before HOME changed, and the expected result uses the new value, so the
    // expansion reads HOME at each call.
    ScopedEnv home("HOME", oddHome.c_str());
    ws.writeSystem("map.conf", "Map_Link_Default_Location=%HOME/x\n");
    // The result still contains %HOME inside the home folder's name, which shows the expansion is
    // not applied again to the text it inserted.
    EXPECT_EQ(engine.getMapLinkDefaultLocation(), oddHome + "/x");
}

TEST(SystemSettings, firstNetworkDriveIsOneUpperCaseLetter) {
    SettingsWorkstation ws;
    const struct {
        const char* stored;
        char expected;
    } rows[] = {{"h", 'H'}, {"", 'F'}, {"Gx", 'G'}, {"z", 'Z'}};
    krnOptionsEngine engine;
    for (const auto& row : rows) {
        ws.writeSystem("map.conf", std::string("First_Network_Drive=") + row.stored + "\n");
        EXPECT_EQ(engine.getFirstNetworkDrive(), row.expected) << row.stored;
    }
}

// --- appearance and external applications ----------------------------------------------------------------------

TEST(Appearance, theUsersChoiceWinsOverTheAdministratorsTrayIconSwitch) {
    SettingsWorkstation ws;
    const struct {
        // A present usetray decides on its own, read by the yes/true/1 rule; for example, usetray
        // no beats Tray_App_Tray_Icon yes. Only without usetray does the administrator's switch
        // decide, and with both missing the result is true.
        const char* usetray;  // nullptr: no key
        const char* trayIcon; // nullptr: no key
        bool expected;
    } rows[] = {
        {nullptr, nullptr, true}, {nullptr, "no", false}, {nullptr, "yes", true}, {"", "no", false},
        {"no", "yes", false},     {"no", nullptr, false}, {"yes", "no", true},    {"1", "no", true},
        {"True", "no", true},     {"0", "yes", false},
    };
    for (const auto& row : rows) {
        ws.writeUser("appearance.ini", row.usetray ? std::string("[appearance]\nusetray=") + row.usetray + "\n" : "");
        ws.writeSystem("tray_app.conf", row.trayIcon ? std::string("Tray_App_Tray_Icon=") + row.trayIcon + "\n" : "");
        // A new engine for each row, so no row's files linger in an engine that later rows use.
        krnOptionsEngine engine;
        EXPECT_EQ(engine.getAppearanceOptions().getUseTray(), row.expected)
            << "usetray " << (row.usetray ? row.usetray : "(missing)") << ", Tray_App_Tray_Icon "
            << (row.trayIcon ? row.trayIcon : "(missing)");
    }
}

TEST(Appearance, aChangeIsWrittenEvenOnAFreshEngine) {
    SettingsWorkstation ws;
    const struct {
        const char* stored; // nullptr: no file
        bool set;
        const char* expected; // what the file then holds
        // When false, the file must keep its inode, meaning the engine did not write it.
        bool rewritten;
    } rows[] = {
        {nullptr, false, "no", true}, // a fresh engine's empty cache must not swallow this
        {nullptr, true, "yes", true}, {"yes", false, "no", true},  {"no", true, "yes", true},
        {"no", false, "no", false},   {"yes", true, "yes", false}, {"1", true, "1", false},
    };
    for (const auto& row : rows) {
        // Removed first, so a null row really starts without the file.
        tvctest::removeTree(ws.userFile("appearance.ini"));
        if (row.stored)
            ws.writeUser("appearance.ini", std::string("[appearance]\nusetray=") + row.stored + "\n");
        const ino_t before = inodeOf(ws.userFile("appearance.ini"));
        {
            krnOptionsEngine engine;
            optAppearance group;
            group.setUseTray(row.set);
            engine.setAppearanceOptions(group);
            EXPECT_EQ(engine.getAppearanceOptions().getUseTray(), row.set);
        }
        SCOPED_TRACE(std::string("stored ") + (row.stored ? row.stored : "(none)") + ", set " + text(row.set));
        // Row "1" set true keeps "1": the stored text already reads as true, so the file is left
        // with its own spelling.
        EXPECT_EQ(ws.userSection("appearance.ini", "appearance"), (Entries{{"usetray", row.expected}}));
        // Only rows that set the value already stored check the inode. Rows with a real change
        // only check the stored text.
        if (!row.rewritten) {
            EXPECT_EQ(inodeOf(ws.userFile("appearance.ini")), before) << "an unchanged setting is not written";
        }
    }
}

TEST(ExternalApplications, defaultsThenStoredCommandsAndOnlyChangesAreWritten) {
    SettingsWorkstation ws;
    {
        krnOptionsEngine engine;
        // An engine with no history file yet offers the built-in commands.
        const optExternalApps defaults = engine.getExternalAppsOptions();
        EXPECT_EQ(defaults.getDefaultFileBrowser(), "konqueror");
        EXPECT_EQ(defaults.getDefaultInternetBrowser(), "kfmclient exec");
        // Saving back the defaults must not create the history file, because they count as what is
        // already stored.
        engine.setExternalAppsOptions(defaults);
        EXPECT_FALSE(ws.userFileExists("history")) << "the defaults are what is stored already";
    }
    optExternalApps apps;
    apps.setDefaultFileBrowser("thunar");
    apps.setDefaultInternetBrowser("firefox --new-tab");
    // Each write uses a new temporary engine, so the next call compares against what is on disk,
    // not against one engine's memory.
    krnOptionsEngine().setExternalAppsOptions(apps);
    const Entries stored{{"DefaultFileBrowser", "thunar"}, {"DefaultInternetBrowser", "firefox --new-tab"}};
    EXPECT_EQ(ws.userSection("history", "external applications"), stored);

    const ino_t before = inodeOf(ws.userFile("history"));
    krnOptionsEngine().setExternalAppsOptions(apps);
    // An equal group saved by another new engine leaves the file untouched.
    EXPECT_EQ(inodeOf(ws.userFile("history")), before);

    apps.setDefaultFileBrowser("Thunar"); // letter case is a change
    krnOptionsEngine engine;
    engine.setExternalAppsOptions(apps);
    EXPECT_EQ(ws.userSection("history", "external applications"),
              (Entries{{"DefaultFileBrowser", "Thunar"}, {"DefaultInternetBrowser", "firefox --new-tab"}}));
    // The engine that wrote the change returns it on the next get, so its own view follows the
    // write.
    EXPECT_TRUE(engine.getExternalAppsOptions().equals(apps));
}

// --- start-up login profile -----------------------------------------------------------------------------------

absLoginObject sampleLogin(bool allowStartup) {
    // Builds a login where every field is set. The script mixes empty values and a value with a
    // space, so the round trip checks both kinds. The password must never reach the file.
    absLoginObject login;
    login.setUserName("jdoe");
    login.setLoggedUserName("CN=jdoe.OU=Sales.O=Acme");
    login.setTree("ACME");
    login.setContext("OU=Sales.O=Acme");
    login.setServer("FS1");
    login.setPassword("never stored");
    login.setAllowStartupLogin(allowStartup);
    absLoginScript script;
    script.setRunScripts(true);
    script.setDisplayResultsWindow(false);
    script.setCloseAutomatically(true);
    script.setLoginScript("login.scr");
    script.setProfileScript("");
    script.setVariable2("v2");
    script.setVariable3("v 3");
    script.setVariable4("");
    script.setVariable5("five");
    login.setLoginScript(script);
    return login;
}

TEST(LoginProfile, savedInTheFixedKeyOrderAndReadBack) {
    SettingsWorkstation ws;
    for (bool allow : {true, false}) {
        krnOptionsEngine engine;
        const absLoginObject saved = sampleLogin(allow);
        engine.saveLoginProfile(saved);
        // Keys come in this fixed order: the start-up permission is stored as LastSessionID 1 or
        // 0, the logged user name as FDN, and the script flags as yes or no.
        EXPECT_EQ(ws.userSection("StartupLogin.conf", "Startup"), (Entries{{"UserName", "jdoe"},
                                                                           {"FDN", "CN=jdoe.OU=Sales.O=Acme"},
                                                                           {"Tree", "ACME"},
                                                                           {"Context", "OU=Sales.O=Acme"},
                                                                           {"Server", "FS1"},
                                                                           {"LastSessionID", allow ? "1" : "0"},
                                                                           {"RunScripts", "yes"},
                                                                           {"DisplayResults", "no"},
                                                                           {"CloseAutomatically", "yes"},
                                                                           {"LoginScript", "login.scr"},
                                                                           {"ProfileScript", ""},
                                                                           {"Variable2", "v2"},
                                                                           {"Variable3", "v 3"},
                                                                           {"Variable4", ""},
                                                                           {"Variable5", "five"}}));
        // The whole file is searched, so the password cannot be present under any key.
        EXPECT_EQ(ws.userText("StartupLogin.conf").find("never stored"), std::string::npos);

        // A separate engine reads the profile back, so the values come from the file.
        const absLoginObject loaded = krnOptionsEngine().loadLoginProfile();
        EXPECT_EQ(loaded.getUserName(), "jdoe");
        EXPECT_EQ(loaded.getTree(), "ACME");
        EXPECT_EQ(loaded.getContext(), "OU=Sales.O=Acme");
        EXPECT_EQ(loaded.getServer(), "FS1");
        EXPECT_EQ(loaded.getLoggedUserName(), "") << "FDN is written, never read";
        EXPECT_EQ(loaded.getPassword(), "");
        EXPECT_EQ(loaded.getAllowStartupLogin(), allow);
        EXPECT_EQ(loaded.getLoginScript(), saved.getLoginScript());
        // The engine that saved the profile reports automatic login from its LastSessionID.
        EXPECT_EQ(engine.getAutomaticallyLogin(), allow);
    }
}

TEST(LoginProfile, storedTextsReadThroughTheBooleanRules) {
    SettingsWorkstation ws;
    using Read = std::function<bool(const absLoginObject&)>;
    const Read startup = [](const absLoginObject& l) { return l.getAllowStartupLogin(); };
    const Read run = [](const absLoginObject& l) { return l.getLoginScript().getRunScripts(); };
    const Read display = [](const absLoginObject& l) { return l.getLoginScript().getDisplayResultsWindow(); };
    const Read close = [](const absLoginObject& l) { return l.getLoginScript().getCloseAutomatically(); };
    const struct {
        const char* line; // "" : no such key
        Read read;
        bool expected;
    } rows[] = {
        {"", startup, true},
        {"LastSessionID=0", startup, false},
        {"LastSessionID=1", startup, true},
        {"LastSessionID=no", startup, false},
        {"", run, false},
        {"RunScripts=1", run, true},
        {"RunScripts=Yes", run, true},
        {"", display, false},
        {"DisplayResults=yes", display, true},
        {"DisplayResultsWindow=yes", display, false}, // the history's spelling is not the profile's
        {"", close, false},
        {"CloseAutomatically=True", close, true},
    };
    // One engine for every row; each row rewrites the file, so loadLoginProfile must read it again
    // each time.
    krnOptionsEngine engine;
    for (const auto& row : rows) {
        ws.writeUser("StartupLogin.conf", std::string("[Startup]\n") + row.line + "\n");
        // A missing LastSessionID means start-up login is allowed, while missing script flags mean
        // false. The profile accepts Yes and True, unlike the last-script settings, which need an
        // exact yes.
        EXPECT_EQ(row.read(engine.loadLoginProfile()), row.expected) << "[" << row.line << "]";
    }
    tvctest::removeTree(ws.userFile("StartupLogin.conf"));
    // With no file, every text is empty, the script equals a default one, and automatic login
    // stays on.
    const absLoginObject none = engine.loadLoginProfile();
    EXPECT_EQ(none.getUserName() + none.getTree() + none.getContext() + none.getServer(), "");
    EXPECT_EQ(none.getLoginScript(), absLoginScript());
    EXPECT_TRUE(engine.getAutomaticallyLogin());
}

TEST(LoginProfile, deletingRemovesTheFileAndAMissingOneIsReported) {
    SettingsWorkstation ws;
    krnOptionsEngine engine;
    engine.saveLoginProfile(sampleLogin(true));
    ASSERT_TRUE(ws.userFileExists("StartupLogin.conf"));
    // Deleting through an engine that has just saved must remove the file on disk, not just the
    // engine's copy.
    engine.deleteLoginProfile();
    EXPECT_FALSE(ws.userFileExists("StartupLogin.conf"));
    EXPECT_EQ(engine.loadLoginProfile().getUserName(), "") << "the register must not serve the deleted profile";

    try {
        // The profile is already gone, so this second delete must fail.
        engine.deleteLoginProfile();
        FAIL() << "deleting a missing profile must throw";
    } catch (const krnOptionsEngine::Exception& e) {
        // The error carries code 2, this description and the version text the engine reports;
        // tests elsewhere rely on these texts.
        EXPECT_EQ(e.getCode(), 2);
        EXPECT_EQ(e.getDescription(), "Can't clear Login Profile");
        EXPECT_EQ(e.getRepositoryVersion(), "$Revision: 2982 $");
    }
}

// --- script histories ---------------------------------------------------------------------------------------------

TEST(ScriptHistories, storedAsEntriesEachFollowedBySeparator) {
    SettingsWorkstation ws;
    krnOptionsEngine engine;
    absHistory history;
    // Entries are joined with a semicolon after each one, so three entries give "a;b;c;" and an
    // empty history gives an empty value.
    history.setHistory({"a", "b", "c"});
    engine.setLoginScriptHistory(history);
    absHistory profiles;
    engine.setProfileScriptHistory(profiles);
    EXPECT_EQ(ws.userSection("history.ini", "login history"),
              (Entries{{"loginscript", "a;b;c;"}, {"profilescript", ""}}));
    // New engines read the histories back from history.ini, split at the semicolons.
    EXPECT_EQ(krnOptionsEngine().getLoginScriptHistory().getHistory(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(krnOptionsEngine().getProfileScriptHistory().getHistory().empty());
}

TEST(ScriptHistories, addingMovesAnEntryInsteadOfRepeatingIt) {
    SettingsWorkstation ws;
    krnOptionsEngine engine;
    // The first addition to an empty history gives the one entry followed by its separator.
    engine.addProfileScriptToHistory("p.scr");
    EXPECT_EQ(ws.userSection("history.ini", "login history"), (Entries{{"profilescript", "p.scr;"}}));

    engine.addLoginScriptToHistory("one");
    engine.addLoginScriptToHistory("two");
    // Adding one again leaves a single copy of it; the stored order is one, then two.
    engine.addLoginScriptToHistory("one");
    const auto entries = krnOptionsEngine().getLoginScriptHistory().getHistory();
    EXPECT_EQ(entries, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(krnOptionsEngine().getProfileScriptHistory().getHistory(), std::vector<std::string>{"p.scr"})
        << "the two histories are kept apart";
}

TEST(ScriptHistories, lastScriptSettingsAcceptOnlyExactYes) {
    SettingsWorkstation ws;
    krnOptionsEngine engine;
    absLoginScript script;
    // With no history file, all three flags come back true, both scripts come back as <DEFAULT>,
    // and the variables stay empty.
    engine.processLoginScriptHistory(script);
    EXPECT_TRUE(script.getRunScripts());
    EXPECT_TRUE(script.getDisplayResultsWindow());
    EXPECT_TRUE(script.getCloseAutomatically());
    EXPECT_EQ(script.getLoginScript(), "<DEFAULT>");
    EXPECT_EQ(script.getProfileScript(), "<DEFAULT>");
    EXPECT_EQ(script.getVariable2() + script.getVariable5(), "");

    const struct {
        const char* stored;
        bool expected;
    } rows[] = {{"yes", true}, {"YES", false}, {"1", false}, {"True", false}, {"no", false}, {"", false}};
    for (const auto& row : rows) {
        // The profile's spelling DisplayResults=yes is added, so a reader that mixed up the two
        // spellings would make the display flag true in rows that expect false.
        ws.writeUser("history.ini", std::string("[login script]\nRunScripts=") + row.stored +
                                        "\nDisplayResultsWindow=" + row.stored + "\nCloseAutomatically=" + row.stored +
                                        "\nDisplayResults=yes\n");
        absLoginScript read;
        engine.processLoginScriptHistory(read);
        EXPECT_EQ(read.getRunScripts(), row.expected) << row.stored;
        EXPECT_EQ(read.getDisplayResultsWindow(), row.expected) << row.stored;
        EXPECT_EQ(read.getCloseAutomatically(), row.expected) << row.stored;
    }
}

TEST(ScriptHistories, lastScriptSettingsRoundTrip) {
    SettingsWorkstation ws;
    absLoginScript script = sampleLogin(true).getLoginScript();
    krnOptionsEngine().saveLoginScriptHistory(script);
    // The last script is saved in the login script section of history.ini, with the flag named
    // DisplayResultsWindow and not DisplayResults.
    EXPECT_EQ(ws.userSection("history.ini", "login script"), (Entries{{"RunScripts", "yes"},
                                                                      {"DisplayResultsWindow", "no"},
                                                                      {"CloseAutomatically", "yes"},
                                                                      {"LoginScript", "login.scr"},
                                                                      {"ProfileScript", ""},
                                                                      {"Variable2", "v2"},
                                                                      {"Variable3", "v 3"},
                                                                      {"Variable4", ""},
                                                                      {"Variable5", "five"}}));
    absLoginScript read;
    EXPECT_EQ(&krnOptionsEngine().processLoginScriptHistory(read), &read) << "the same record comes back";
    // Every field read back equals what was saved, empty values included.
    EXPECT_EQ(read, script);
}

TEST(ScriptHistories, clearingRemovesBothHistoryFilesAndNothingElse) {
    SettingsWorkstation ws;
    krnOptionsEngine engine;
    engine.ClearLoginHistory(); // nothing there: no failure, nothing made
    EXPECT_FALSE(ws.userFileExists("history.ini"));
    EXPECT_FALSE(ws.userFileExists("LoginHistory.ini"));

    // Four files are written, and only the two history files may be removed.
    for (const char* file : {"LoginHistory.ini", "history.ini", "StartupLogin.conf", "history"})
        ws.writeUser(file, "[x]\ny=1\n");
    engine.ClearLoginHistory();
    EXPECT_FALSE(ws.userFileExists("LoginHistory.ini"));
    EXPECT_FALSE(ws.userFileExists("history.ini"));
    EXPECT_TRUE(ws.userFileExists("StartupLogin.conf"));
    EXPECT_TRUE(ws.userFileExists("history"));
}

// --- start-up mappings ----------------------------------------------------------------------------------------------

TEST(StartupMaps, oneSectionPerLocalPathWrittenAndRemoved) {
    SettingsWorkstation ws;
    // The first two mounts share one local path, so the second must replace the first's section.
    auto mount = [](const std::string& user, const std::string& mapped) {
        absMount m;
        m.setLocalPath("/home/u/Network/DATA");
        m.setUserName(user);
        m.setTreeName("ACME");
        m.setContext("O=Acme");
        m.setMappedPath(mapped);
        return m;
    };
    krnOptionsEngine engine;
    engine.addStartupMap(mount("jdoe", "FS1/VOL1:"));
    engine.addStartupMap(mount("admin", "FS1/VOL1:apps"));
    absMount other = mount("jdoe", "FS2/SYS:");
    other.setLocalPath("/mnt/x");
    engine.addStartupMap(other);
    // The section named by the local path holds only the last mount added there, with four keys
    // and no key for the path itself.
    EXPECT_EQ(ws.userSection("StartupMaps.conf", "/home/u/Network/DATA"),
              (Entries{{"UserName", "admin"}, {"Tree", "ACME"}, {"Context", "O=Acme"}, {"Mapped", "FS1/VOL1:apps"}}));

    engine.removeStartupMap("/home/u/Network/DATA");
    // Removing a path that was never recorded must not throw or touch other sections.
    engine.removeStartupMap("/not/recorded");
    EXPECT_EQ(ws.userSection("StartupMaps.conf", "/home/u/Network/DATA"), std::nullopt);
    // The mount at /mnt/x sits in its own section and survives removing the other path.
    EXPECT_TRUE(ws.userSection("StartupMaps.conf", "/mnt/x").has_value());
}

// --- DHCP lease -----------------------------------------------------------------------------------------------------

TEST(DhcpLease, offeredValuesComeFromTheLastLease) {
    // Values come only from the last lease block. In the all three case an earlier lease names
    // tree OLD, and ACME from the later block is expected. Each offered value sets its own flag,
    // and the lease counts as present only when a lease block exists.
    const struct {
        const char* name;
        const char* file; // nullptr: no lease file
        bool present;
        const char* server; // nullptr: not offered
        const char* context;
        const char* tree;
    } rows[] = {
        {"no file", nullptr, false, nullptr, nullptr, nullptr},
        {"no lease", "# nothing yet\n", false, nullptr, nullptr, nullptr},
        {"tree only", "lease {\n  option qds-tree-name \"ACME\";\n}\n", true, nullptr, nullptr, "ACME"},
        {"all three",
         "lease {\n  option qds-tree-name \"OLD\";\n}\nlease {\n  option qds-servers \"FS1\";\n"
         "  option qds-context \"OU=Sales.O=Acme\";\n  option qds-tree-name \"ACME\";\n}\n",
         true, "FS1", "OU=Sales.O=Acme", "ACME"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new workstation for each row, so one row's lease file cannot remain for the next.
        SettingsWorkstation ws;
        if (row.file) {
            // Bigger than one read so the file is put together from several pieces.
            writeFile(ws.sysroot() + "/var/lib/dhcp/dhclient.leases", std::string(3000, '\n') + row.file);
        }
        // A new engine for each row, so the lease is read for this row's file.
        const absDhcpInfo info = krnOptionsEngine().getDhcpLeaseInfo();
        EXPECT_EQ(info.getIsDhcpInfo(), row.present);
        EXPECT_EQ(info.getIsPreferedServer(), row.server != nullptr);
        EXPECT_EQ(info.getPreferedServer(), row.server ? row.server : "");
        EXPECT_EQ(info.getIsPreferedContext(), row.context != nullptr);
        EXPECT_EQ(info.getPreferedContext(), row.context ? row.context : "");
        EXPECT_EQ(info.getIsPreferedTree(), row.tree != nullptr);
        EXPECT_EQ(info.getPreferedTree(), row.tree ? row.tree : "");
    }
}

// --- desktop tools --------------------------------------------------------------------------------------------------

TEST(DesktopTools, fileManagerAndOpenCommandFollowTheDesktop) {
    SettingsWorkstation ws;
    // The injected value would create this file if the KDE_FULL_SESSION text were run by a shell.
    const std::string marker = ws.root() + "/shell-ran";
    const std::string injected = "$(touch " + marker + ")true";
    const struct {
        const char* gnomeSession;
        const char* windowManager;
        const char* kdeFullSession;
        const char* fileManager;
        const char* openCommand;
    } rows[] = {
        {"1", "/usr/bin/kde", "true", "nautilus", "gnome-open"},
        {nullptr, "/usr/bin/kde", nullptr, "konqueror", "kfmclient exec"},
        {nullptr, "/usr/bin/gnome-session", "true", "nautilus", "gnome-open"},
        {nullptr, "twm", "true", "konqueror", "kfmclient exec"},
        {nullptr, nullptr, "TRUE", "nautilus", "kfmclient exec"}, // only the open command ignores letter case
        {nullptr, nullptr, "false", "nautilus", "gnome-open"},
        {nullptr, nullptr, nullptr, "nautilus", "gnome-open"},
        {nullptr, nullptr, injected.c_str(), "konqueror", "kfmclient exec"},
    };
    // A GNOME session id gives the GNOME pair whatever else is set. The window manager
    // /usr/bin/kde gives the KDE pair even without KDE_FULL_SESSION. KDE_FULL_SESSION set to true
    // gives the KDE pair, while TRUE changes only the open command.
    krnOptionsEngine engine;
    for (const auto& row : rows) {
        // A null row unsets the variable for that row, so each row sees only its own three values.
        ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", row.gnomeSession);
        ScopedEnv wm("WINDOWMANAGER", row.windowManager);
        ScopedEnv kde("KDE_FULL_SESSION", row.kdeFullSession);
        SCOPED_TRACE(std::string(row.gnomeSession ? "GNOME " : "") + (row.windowManager ? row.windowManager : "-") +
                     " " + (row.kdeFullSession ? row.kdeFullSession : "-"));
        EXPECT_EQ(engine.getDefaultFileManager(), row.fileManager);
        EXPECT_EQ(engine.getDefaultOpenCommand(), row.openCommand);
    }
    // Checked once after all rows, since any row that reached a shell would have left the file.
    EXPECT_FALSE(pathExists(marker)) << "the session variable reached a shell";
}

// --- where the per-user files live
// -------------------------------------------------------------------------------------

TEST(UserLocation, theHomeFolderIsCreatedPrivate) {
    SettingsWorkstation ws;
    krnOptionsEngine engine;
    // Building the engine creates the settings folder under the home folder.
    EXPECT_EQ(engine.getUserLocation(), ws.home() + "/.tarvex/tvc");
    struct stat st {};
    ASSERT_EQ(::stat((ws.home() + "/.tarvex/tvc").c_str(), &st), 0);
    // Only the owner's permission bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// An empty HOME is no folder: it is taken as unset (the account's own home),
// never as "/", where the settings would land in "/.tarvex/tvc".
TEST(UserLocation, anEmptyHomeIsTakenAsUnset) {
    SettingsWorkstation ws;
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountSettings = std::string(account->pw_dir) + "/.tarvex/tvc";
    for (const char* value : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(value ? "empty" : "unset");
        ScopedEnv home("HOME", value);
        // Both the empty and the unset case give the home folder from the account's passwd entry.
        EXPECT_EQ(tvcUserDirectory::home(), account->pw_dir);
        EXPECT_EQ(tvcUserDirectory::settingsDirectory(), accountSettings);
    }
}

TEST(UserLocation, anUnusableHomeFallsBackToAPrivateFolderNotTheSharedOne) {
    SettingsWorkstation ws;
    // A regular file as HOME cannot hold the settings folder, which forces the fallback.
    const std::string fileAsHome = ws.root() + "/home-is-a-file";
    writeFile(fileAsHome, "");
    ScopedEnv home("HOME", fileAsHome.c_str());
    // The fallback name adds the effective user id to TMPDIR/tarvex-tvc-, for example
    // TMPDIR/tarvex-tvc-1000 for id 1000.
    const std::string stem = ws.tmp() + "/tarvex-tvc-" + std::to_string(geteuid());

    // lstat does not follow links, so a symlink at the path fails the directory check. The folder
    // must also belong to the effective user and have mode 0700.
    auto checkPrivate = [](const std::string& dir) {
        struct stat st {};
        ASSERT_EQ(::lstat(dir.c_str(), &st), 0) << dir;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << dir;
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    };

    {
        krnOptionsEngine engine;
        EXPECT_EQ(engine.getUserLocation(), stem);
        checkPrivate(stem);
        engine.saveLoginProfile(sampleLogin(true));
        EXPECT_TRUE(pathExists(stem + "/StartupLogin.conf"));
        // A second engine finds the profile in the same fallback folder.
        EXPECT_EQ(krnOptionsEngine().loadLoginProfile().getUserName(), "jdoe") << "the next engine finds it again";

        // Clearing works where the files really are.
        writeFile(stem + "/history.ini", "[login history]\nloginscript=a;\n");
        writeFile(stem + "/LoginHistory.ini", "[ID1]\nUSER=jdoe\n");
        engine.ClearLoginHistory();
        EXPECT_FALSE(pathExists(stem + "/history.ini"));
        EXPECT_FALSE(pathExists(stem + "/LoginHistory.ini"));
        EXPECT_NO_THROW(engine.deleteLoginProfile());
        EXPECT_FALSE(pathExists(stem + "/StartupLogin.conf"));
    }
    // Removed so the next part can put a link at the plain fallback name.
    tvctest::removeTree(stem);

    // A name taken by somebody else's link or an open folder is not used.
    const std::string elsewhere = ws.root() + "/planted";
    writeFile(elsewhere + "/.keep", "");
    // A link at the plain name leads to another folder. The engine must choose a name that starts
    // with the stem and a dash, and write nothing through the link.
    ASSERT_EQ(::symlink(elsewhere.c_str(), stem.c_str()), 0);
    {
        krnOptionsEngine engine;
        const std::string used = engine.getUserLocation();
        EXPECT_NE(used, stem);
        EXPECT_EQ(used.rfind(stem + "-", 0), 0u) << used;
        checkPrivate(used);
        engine.saveLoginProfile(sampleLogin(true));
        EXPECT_FALSE(pathExists(elsewhere + "/StartupLogin.conf"));
        EXPECT_EQ(krnOptionsEngine().getUserLocation(), used) << "all engines of a process share the folder";
    }
    ::unlink(stem.c_str());
    // A directory at the plain name that everyone may write to; chmod sets 0777 so the umask
    // cannot narrow it. It must be refused just like the link.
    ASSERT_EQ(::mkdir(stem.c_str(), 0777), 0);
    ::chmod(stem.c_str(), 0777);
    {
        krnOptionsEngine engine;
        EXPECT_NE(engine.getUserLocation(), stem);
        checkPrivate(engine.getUserLocation());
    }
}

// --- trace lines
// ------------------------------------------------------------------------------------------------------

// Which operations write their entry line is part of what the trace files show a
// support engineer; the quiet ones are called often (every menu opening, every dialog).
TEST(OptionsEngineTrace, onlyTheNamedOperationsWriteAnEntryLine) {
    SettingsWorkstation ws;
    ScopedEnv mode("DEBUG_LOGIN_FORM_STARTUP_MODE", "1"); // keeps the package manager out of it
    using E = krnOptionsEngine;
    absLoginScript script;
    // A traced method must write exactly one krnOptionsEngine line, starting with its own name and
    // " File:[". An untraced method must write none.
    const struct {
        const char* method;
        std::function<void(E&)> call;
        bool traced;
    } rows[] = {
        {"getAppearanceOptions", [](E& e) { e.getAppearanceOptions(); }, true},
        {"setAppearanceOptions", [](E& e) { e.setAppearanceOptions(optAppearance()); }, true},
        {"getExternalAppsOptions", [](E& e) { e.getExternalAppsOptions(); }, true},
        {"setExternalAppsOptions", [](E& e) { e.setExternalAppsOptions(optExternalApps()); }, true},
        {"ClearLoginHistory", [](E& e) { e.ClearLoginHistory(); }, true},
        {"isDotsAllowed", [](E& e) { e.isDotsAllowed(); }, true},
        {"isBroadcastEnabled", [](E& e) { e.isBroadcastEnabled(); }, true},
        {"saveLoginProfile", [](E& e) { e.saveLoginProfile(absLoginObject()); }, true},
        {"getAutomaticallyLogin", [](E& e) { e.getAutomaticallyLogin(); }, true},
        {"deleteLoginProfile", [](E& e) { e.deleteLoginProfile(); }, true},
        {"setLoginScriptHistory", [](E& e) { e.setLoginScriptHistory(absHistory()); }, true},
        {"addLoginScriptToHistory", [](E& e) { e.addLoginScriptToHistory("a"); }, true},
        {"setProfileScriptHistory", [](E& e) { e.setProfileScriptHistory(absHistory()); }, true},
        {"addProfileScriptToHistory", [](E& e) { e.addProfileScriptToHistory("a"); }, true},
        {"processLoginScriptHistory", [&script](E& e) { e.processLoginScriptHistory(script); }, true},
        {"saveLoginScriptHistory", [](E& e) { e.saveLoginScriptHistory(absLoginScript()); }, true},
        {"reinitUserRegister", [](E& e) { e.reinitUserRegister(); }, false},
        {"getQonfTrayAppOptions", [](E& e) { e.getQonfTrayAppOptions(); }, false},
        {"getBREPropertiesOptions", [](E& e) { e.getBREPropertiesOptions(); }, false},
        {"isRootUser", [](E& e) { e.isRootUser(); }, false},
        {"loadLoginProfile", [](E& e) { e.loadLoginProfile(); }, false},
        {"getLoginScriptHistory", [](E& e) { e.getLoginScriptHistory(); }, false},
        {"getProfileScriptHistory", [](E& e) { e.getProfileScriptHistory(); }, false},
        {"getDefaultTree", [](E& e) { e.getDefaultTree(); }, false},
        {"getDefaultServer", [](E& e) { e.getDefaultServer(); }, false},
        {"getDefaultContext", [](E& e) { e.getDefaultContext(); }, false},
        {"isAdvancedButton", [](E& e) { e.isAdvancedButton(); }, false},
        {"isClearUsername", [](E& e) { e.isClearUsername(); }, false},
        {"getMapLinkDefaultLocation", [](E& e) { e.getMapLinkDefaultLocation(); }, false},
        {"getFirstNetworkDrive", [](E& e) { e.getFirstNetworkDrive(); }, false},
        {"getLoginStartupMode", [](E& e) { e.getLoginStartupMode(); }, false},
        {"getDhcpPreferences", [](E& e) { e.getDhcpPreferences(); }, false},
        {"getDhcpLeaseInfo", [](E& e) { e.getDhcpLeaseInfo(); }, false},
        {"getDefaultFileManager", [](E& e) { e.getDefaultFileManager(); }, false},
        {"getDefaultOpenCommand", [](E& e) { e.getDefaultOpenCommand(); }, false},
        {"addStartupMap", [](E& e) { e.addStartupMap(absMount()); }, false},
        {"removeStartupMap", [](E& e) { e.removeStartupMap("/mnt/x"); }, false},
    };
    krnOptionsEngine engine;
    for (const auto& row : rows) {
        // Deleting a missing profile throws, as shown above, so the file is written again before
        // every row.
        ws.writeUser("StartupLogin.conf", "[Startup]\nUserName=u\n"); // something for deleteLoginProfile to remove
        // A new capture for each row, so only this call's lines are counted.
        tvctest::TraceCapture trace;
        row.call(engine);
        const auto lines = trace.matching("krnOptionsEngine::");
        if (row.traced) {
            ASSERT_EQ(lines.size(), 1u) << row.method;
            EXPECT_EQ(lines[0].find(std::string("krnOptionsEngine::") + row.method + " File:["), 0u) << lines[0];
        } else {
            // lines.front() is streamed only when the expectation fails, and the list is not empty
            // then.
            EXPECT_TRUE(lines.empty()) << row.method << ": " << lines.front();
        }
    }
}

// --- holder
// -----------------------------------------------------------------------------------------------------------

TEST(OptionsEngineHolder, anEmptyHolderAsserts) {
    SettingsWorkstation ws;
    // An empty holder's get throws with code -777 and the assertion text. After set, get returns
    // the same pointer.
    krnOptionsEngineHolder holder;
    EXPECT_FALSE(holder.iskrnOptionsEngineAttached());
    try {
        holder.getkrnOptionsEngine();
        FAIL() << "an empty holder must assert";
    } catch (const krnOptionsEngineHolder::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: this->m_pkrnOptionsEngine != __null");
    }
    krnOptionsEngine engine;
    holder.setkrnOptionsEngine(&engine);
    EXPECT_EQ(holder.getkrnOptionsEngine(), &engine);
}

} // namespace
