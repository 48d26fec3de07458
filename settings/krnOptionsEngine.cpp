// Keeps two ini registers: the per-user one, found through tvcUserDirectory, and one for the
// administrator's fixed directory. It reads or writes each setting directly through them, mostly
// calling reinit before a read. Option groups load and save themselves through the register passed
// to them, while the login profile, the script histories and the start-up maps are handled key by
// key. Each write through the user register ends in sync. The start-up mode also consults the
// environment and the package manager, and the DHCP lease is read from the lease file by hand.
#define TVC_REVISION "$Revision: 2982 $"
#include "krnOptionsEngine.h"

#include "CTrace.h"
#include "CommandEx.h"
#include "absRPMVersion.h"
#include "tvcStringUtils.h"
#include "tvcSystemPath.h"
#include "tvcTr.h"
#include "tvcUserDirectory.h"
#include "tvcVOSA.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const SystemDirectory = "/etc/opt/tarvex/tvc";
const char* const LeaseFile = "/var/lib/dhcp/dhclient.leases";

const char* const ProfileFile = "StartupLogin.conf";
const char* const ProfileSection = "Startup";
const char* const HistoryFile = "history.ini";
const char* const HistorySection = "login history";
const char* const ScriptSection = "login script";
const char* const LoginScriptKey = "loginscript";
const char* const ProfileScriptKey = "profilescript";
const char* const StartupMapsFile = "StartupMaps.conf";

// Gives the exact spelling yes that processLoginScriptHistory compares against.
const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

// Replaces every occurrence of the placeholder; the scan goes on behind the
// inserted text, so a value that itself holds the placeholder is not expanded again.
void replaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
    // Example: "%HOME/x" with the value "/h" becomes "/h/x". The next search starts after the
    // inserted text.
    for (std::size_t pos = text.find(placeholder); pos != std::string::npos;
         pos = text.find(placeholder, pos + value.size())) {
        text.replace(pos, placeholder.size(), value);
    }
}

// The texts of a script record stand under the same keys in the start-up profile
// and in the script history; only what a missing script name means differs.
template <class Read> void readScriptTexts(absLoginScript& script, Read read, const char* defaultScript) {
    // read is any callable taking a key and a default. defaultScript applies only to the two
    // script names; the four variables default to empty.
    script.setLoginScript(read("LoginScript", defaultScript));
    script.setProfileScript(read("ProfileScript", defaultScript));
    script.setVariable2(read("Variable2", ""));
    script.setVariable3(read("Variable3", ""));
    script.setVariable4(read("Variable4", ""));
    script.setVariable5(read("Variable5", ""));
}

template <class Write> void writeScriptTexts(const absLoginScript& script, Write write) {
    write("LoginScript", script.getLoginScript());
    write("ProfileScript", script.getProfileScript());
    write("Variable2", script.getVariable2());
    write("Variable3", script.getVariable3());
    write("Variable4", script.getVariable4());
    write("Variable5", script.getVariable5());
}

// The value is upper-cased before the search, so text must be given in upper case. An unset
// variable gives false.
bool containsText(const char* variable, const char* text) {
    const char* value = std::getenv(variable);
    return value && ConvertToUpper(value).find(text) != std::string::npos;
}

} // namespace

// The user register's directory comes from tvcUserDirectory, while the system register always
// points at the administrator's directory.
krnOptionsEngine::krnOptionsEngine() {
    TVC_TRACE_METHOD();
    tvcUserDirectory::locate(m_UserRegister);
    m_SystemRegister.setLocation(tvcSystemPath(SystemDirectory), false);
}

// Pending user writes are flushed here. An exception from sync is traced rather than leaving the
// destructor, where it would end the program.
krnOptionsEngine::~krnOptionsEngine() {
    TVC_TRACE_METHOD();
    try {
        m_UserRegister.sync();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void krnOptionsEngine::reinitUserRegister() {
    m_UserRegister.reinit();
}

// --- option groups -----------------------------------------------------------------------------------------------

std::string krnOptionsEngine::readAppearanceText() {
    // A missing key comes back empty, which getAppearanceOptions and setAppearanceOptions take as
    // no choice of the user's own.
    return m_UserRegister.getItemByPath("appearance.ini", "appearance", "usetray", "");
}

optAppearance krnOptionsEngine::getAppearanceOptions() {
    TVC_TRACE_METHOD();
    // Without a choice of the user's own, the administrator's tray-icon switch decides.
    const std::string text = readAppearanceText();
    // Example: with no usetray key and no Tray_App_Tray_Icon key, the default yes applies and the
    // tray icon is used.
    const bool useTray =
        !text.empty() ? ConvertToBool(text)
                      : ConvertToBool(m_SystemRegister.getItemByPath("tray_app.conf", "", "Tray_App_Tray_Icon", "yes"));
    m_Appearance.setUseTray(useTray);
    return m_Appearance;
}

void krnOptionsEngine::setAppearanceOptions(optAppearance group) {
    TVC_TRACE_METHOD();
    // Compared with the user's stored choice, not with the cache: a fresh engine's
    // cache holds nothing that was ever read. A missing choice is always written,
    // so it no longer follows the administrator's default.
    m_UserRegister.reinit();
    const std::string stored = readAppearanceText();
    // The cache takes the new value even when the write below is skipped, so m_Appearance always
    // matches the caller's last choice.
    m_Appearance.setUseTray(group.getUseTray());
    // A stored text that converts to the same boolean returns without writing or syncing.
    if (!stored.empty() && ConvertToBool(stored) == group.getUseTray())
        return;
    m_Appearance.save(&m_UserRegister);
    m_UserRegister.sync();
}

optExternalApps krnOptionsEngine::getExternalAppsOptions() {
    TVC_TRACE_METHOD();
    m_ExternalApps.load(&m_UserRegister);
    return m_ExternalApps;
}

void krnOptionsEngine::setExternalAppsOptions(optExternalApps group) {
    TVC_TRACE_METHOD();
    // Compared with what the file holds now (its defaults included), not with the cache.
    m_UserRegister.reinit();
    m_ExternalApps.load(&m_UserRegister);
    // When the group equals what the file holds, nothing is written or synced.
    if (group.equals(m_ExternalApps))
        return;
    // Only the two commands are copied into the freshly loaded cache, which save then writes back
    // whole.
    m_ExternalApps.setDefaultFileBrowser(group.getDefaultFileBrowser());
    m_ExternalApps.setDefaultInternetBrowser(group.getDefaultInternetBrowser());
    m_ExternalApps.save(&m_UserRegister);
    m_UserRegister.sync();
}

optQonfTrayApp krnOptionsEngine::getQonfTrayAppOptions() {
    m_SystemRegister.reinit();
    m_QonfTrayApp.load(&m_SystemRegister);
    return m_QonfTrayApp;
}

optBREProperties krnOptionsEngine::getBREPropertiesOptions() {
    m_SystemRegister.reinit();
    m_BREProperties.load(&m_SystemRegister);
    return m_BREProperties;
}

void krnOptionsEngine::ClearLoginHistory() {
    TVC_TRACE_METHOD();
    m_UserRegister.reinit();
    // A file that is not there, or cannot go, is passed over. The files are where the
    // register keeps them, which is the private fallback when the home folder was refused.
    const std::string directory = m_UserRegister.getLocation();
    ::unlink((directory + "/LoginHistory.ini").c_str());
    ::unlink((directory + "/history.ini").c_str());
}

bool krnOptionsEngine::isRootUser() {
    // Tests the effective user id, so a program running set-user-id root also counts as root.
    return geteuid() == 0;
}

std::string krnOptionsEngine::readSystemItem(const char* file, const char* key, const char* defaultValue) {
    // Every administrator setting read through here is fetched after a reinit and from the file's
    // unnamed section.
    m_SystemRegister.reinit();
    return m_SystemRegister.getItemByPath(file, "", key, defaultValue);
}

bool krnOptionsEngine::isDotsAllowed() {
    TVC_TRACE_METHOD();
    // Dots in user names stay refused unless login.conf turns them on.
    return ConvertToBool(readSystemItem("login.conf", "Allow_Dots_In_Username", "no"));
}

bool krnOptionsEngine::isBroadcastEnabled() {
    TVC_TRACE_METHOD();
    return ConvertToBool(readSystemItem("login.conf", "BroadcastEnabled", "yes"));
}

// --- start-up login profile and script histories -----------------------------------------------------------------

absLoginObject krnOptionsEngine::loadLoginProfile() {
    absLoginObject login;
    m_UserRegister.reinit();
    auto read = [this](const char* key, const char* defaultValue) {
        return m_UserRegister.getItemByPath(ProfileFile, ProfileSection, key, defaultValue);
    };
    login.setUserName(read("UserName", ""));
    login.setTree(read("Tree", ""));
    login.setContext(read("Context", ""));
    login.setServer(read("Server", ""));
    // LastSessionID holds the start-up login switch. saveLoginProfile writes it as 1 or 0, and a
    // missing key reads as True.
    login.setAllowStartupLogin(ConvertToBool(read("LastSessionID", "True")));

    absLoginScript script;
    // The profile's three switches default to no, while the same switches in the script history
    // default to yes.
    script.setRunScripts(ConvertToBool(read("RunScripts", "no")));
    script.setDisplayResultsWindow(ConvertToBool(read("DisplayResults", "no")));
    script.setCloseAutomatically(ConvertToBool(read("CloseAutomatically", "no")));
    readScriptTexts(script, read, "");
    login.setLoginScript(script);
    return login;
}

void krnOptionsEngine::saveLoginProfile(const absLoginObject& login) {
    TVC_TRACE_METHOD();
    auto write = [this](const char* key, const std::string& value) {
        m_UserRegister.setItemByPath(ProfileFile, ProfileSection, key, value);
    };
    const absLoginScript& script = login.getLoginScript();
    write("UserName", login.getUserName());
    // FDN, the logged-in name, is stored but not read back by loadLoginProfile.
    write("FDN", login.getLoggedUserName());
    write("Tree", login.getTree());
    write("Context", login.getContext());
    write("Server", login.getServer());
    write("LastSessionID", login.getAllowStartupLogin() ? "1" : "0");
    write("RunScripts", yesNo(script.getRunScripts()));
    write("DisplayResults", yesNo(script.getDisplayResultsWindow()));
    write("CloseAutomatically", yesNo(script.getCloseAutomatically()));
    writeScriptTexts(script, write);
    m_UserRegister.sync();
}

void krnOptionsEngine::deleteLoginProfile() {
    TVC_TRACE_METHOD();
    m_UserRegister.reinit();
    const std::string path = m_UserRegister.getLocation() + "/" + ProfileFile;
    // unlink fails, and this throws with its errno, also when no profile file exists.
    if (::unlink(path.c_str()) != 0)
        TVC_THROW("Can't clear Login Profile", errno);
}

bool krnOptionsEngine::getAutomaticallyLogin() {
    TVC_TRACE_METHOD();
    m_UserRegister.reinit();
    // Uses the same key and default as loadLoginProfile, so the two agree when no profile exists.
    return ConvertToBool(m_UserRegister.getItemByPath(ProfileFile, ProfileSection, "LastSessionID", "True"));
}

bool krnOptionsEngine::isListableName(const std::string& name) {
    return name.find(';') == std::string::npos;
}

std::string krnOptionsEngine::unlistableNameMessage(const std::string& name) {
    return tvcTrUtf8("A tree, context, server or script name cannot contain \";\": ") + name;
}

absHistory krnOptionsEngine::readHistory(const char* key) {
    m_UserRegister.reinit();
    absHistory history;
    // The stored text is split at each ';', the separator that storeHistory puts after every
    // entry.
    history.setHistory(SplitHistoryDataString(m_UserRegister.getItemByPath(HistoryFile, HistorySection, key, ""), ';'));
    return history;
}

void krnOptionsEngine::storeHistory(const char* key, const absHistory& history) {
    std::string stored;
    // Every entry is checked before anything is written, so a refused name leaves the stored list
    // as it was. Example: entries a and b are stored as "a;b;", and an empty history stores an
    // empty text.
    for (const auto& entry : history.getHistory()) {
        if (!isListableName(entry))
            TVC_THROW(unlistableNameMessage(entry), EINVAL);
        stored += entry + ";";
    }
    m_UserRegister.setItemByPath(HistoryFile, HistorySection, key, stored);
    m_UserRegister.sync();
}

void krnOptionsEngine::addToHistory(const char* key, const std::string& item) {
    // A text used again moves to the front instead of standing twice.
    absHistory history = readHistory(key);
    // An item holding ';' makes storeHistory throw after the list is rebuilt, so nothing changes
    // on disk.
    history.remItem(item);
    history.addItem(item);
    storeHistory(key, history);
}

absHistory krnOptionsEngine::getLoginScriptHistory() {
    return readHistory(LoginScriptKey);
}

void krnOptionsEngine::setLoginScriptHistory(absHistory history) {
    TVC_TRACE_METHOD();
    storeHistory(LoginScriptKey, history);
}

void krnOptionsEngine::addLoginScriptToHistory(std::string script) {
    TVC_TRACE_METHOD();
    addToHistory(LoginScriptKey, script);
}

absHistory krnOptionsEngine::getProfileScriptHistory() {
    return readHistory(ProfileScriptKey);
}

void krnOptionsEngine::setProfileScriptHistory(absHistory history) {
    TVC_TRACE_METHOD();
    storeHistory(ProfileScriptKey, history);
}

void krnOptionsEngine::addProfileScriptToHistory(std::string script) {
    TVC_TRACE_METHOD();
    addToHistory(ProfileScriptKey, script);
}

// Fills the caller's script in place and returns the same object.
absLoginScript& krnOptionsEngine::processLoginScriptHistory(absLoginScript& script) {
    TVC_TRACE_METHOD();
    m_UserRegister.reinit();
    auto read = [this](const char* key, const char* defaultValue) {
        return m_UserRegister.getItemByPath(HistoryFile, ScriptSection, key, defaultValue);
    };
    // Only the exact text "yes" switches on here, unlike the profile's booleans.
    script.setRunScripts(read("RunScripts", "yes") == "yes");
    script.setDisplayResultsWindow(read("DisplayResultsWindow", "yes") == "yes");
    script.setCloseAutomatically(read("CloseAutomatically", "yes") == "yes");
    // A missing script name reads as <DEFAULT> here, whereas the profile reads it as empty.
    readScriptTexts(script, read, "<DEFAULT>");
    return script;
}

void krnOptionsEngine::saveLoginScriptHistory(const absLoginScript& script) {
    TVC_TRACE_METHOD();
    auto write = [this](const char* key, const std::string& value) {
        m_UserRegister.setItemByPath(HistoryFile, ScriptSection, key, value);
    };
    // Written as yes or no so that processLoginScriptHistory, which compares exactly with yes,
    // reads the same switches back.
    write("RunScripts", yesNo(script.getRunScripts()));
    write("DisplayResultsWindow", yesNo(script.getDisplayResultsWindow()));
    write("CloseAutomatically", yesNo(script.getCloseAutomatically()));
    writeScriptTexts(script, write);
    m_UserRegister.sync();
}

// --- system settings, start-up mode and desktop tools ------------------------------------------------------------

std::string krnOptionsEngine::getDefaultTree() {
    return readSystemItem("login.conf", "Default_Tree", "");
}

std::string krnOptionsEngine::getDefaultServer() {
    return readSystemItem("login.conf", "Default_Server", "");
}

std::string krnOptionsEngine::getDefaultContext() {
    return readSystemItem("login.conf", "Default_Context", "");
}

bool krnOptionsEngine::isAdvancedButton() {
    return ConvertToBool(readSystemItem("login.conf", "Advanced_Button", "True"));
}

bool krnOptionsEngine::isClearUsername() {
    return ConvertToBool(readSystemItem("login.conf", "Clear_Username", "no"));
}

std::string krnOptionsEngine::getMapLinkDefaultLocation() {
    // Example: with home /home/u and user u, "%HOME/net/%user" becomes "/home/u/net/u". A key set
    // to an empty value gives the home folder.
    std::string location = readSystemItem("map.conf", "Map_Link_Default_Location", "%HOME");
    const std::string home = tvcUserDirectory::home();
    if (location.empty())
        return home;
    replaceAll(location, "%HOME", home);
    replaceAll(location, "%user", tvcUserDirectory::userName());
    return location;
}

char krnOptionsEngine::getFirstNetworkDrive() {
    const std::string drive = readSystemItem("map.conf", "First_Network_Drive", "F");
    if (drive.empty())
        return 'F';
    // Only the first character counts, upper-cased: "g:" gives 'G', and an empty value gives 'F',
    // the same as a missing key.
    return ConvertToUpper(drive.substr(0, 1))[0];
}

unsigned int krnOptionsEngine::getLoginStartupMode() {
    // The administrator's refusal and the exclusion of root hold whatever the
    // debugging override below says: it may only choose among the other modes.
    if (!ConvertToBool(readSystemItem("login.conf", "AllowStartupLogin", "True")))
        return 2;
    if (isRootUser())
        return 5;

    // The override must be a single digit from 1 to 6. Values such as "7", "12" or an empty text
    // give 0.
    if (const char* forced = std::getenv("DEBUG_LOGIN_FORM_STARTUP_MODE")) {
        const std::string mode = forced;
        if (mode.size() == 1 && mode[0] >= '1' && mode[0] <= '6')
            return static_cast<unsigned int>(mode[0] - '0');
        return 0;
    }

    std::string answer;
    try {
        CommandEx rpm("");
        // LANG=C keeps the package manager's messages untranslated, so the "not installed" text
        // can be matched. The query format asks for the name, the word installed and the version,
        // separated by commas.
        rpm.Execute({"rpm", "-q", "--queryformat=%{NAME},installed,%{VERSION}\n", "VOSA"}, {{"LANG", "C"}});
        answer = rpm.getStdOutResult();
    } catch (const bcpException&) {
        // Without a package manager the package tests are skipped, silently:
        // the decision traces only what the package manager answered.
    }
    if (!answer.empty()) {
        const std::vector<std::string> fields = SplitCommaDelimitedString(answer, ',');
        if (!fields.empty()) {
            CTrace::Debug("Vosa rpm status : %s", fields[0].c_str());
            if (fields[0].find("not installed") != std::string::npos)
                return 3;
        }
        // With fewer than three fields the version test is skipped and the mode falls through to
        // the credential-store check.
        if (fields.size() > 2) {
            CTrace::Debug("Vosa rpm version : %s", fields[2].c_str());
            // Package versions compare part by part as numbers: 1.10 is newer than 1.6.
            if (!(absRPMVersion(Trim(fields[2])) >= absRPMVersion("1.6")))
                return 4;
        }
    }
    return tvcVOSA::isVosaDisabled() ? 6 : 1;
}

absDhcpInfo krnOptionsEngine::getDhcpPreferences() {
    absDhcpInfo info;
    m_SystemRegister.reinit();
    auto read = [this](const char* key) {
        // Each of the three DHCP switches is on unless protocol.conf says otherwise.
        return ConvertToBool(m_SystemRegister.getItemByPath("protocol.conf", "", key, "yes"));
    };
    info.setIsPreferedTree(read("DHCP_Tree"));
    info.setIsPreferedContext(read("DHCP_Context"));
    info.setIsPreferedServer(read("DHCP_Server"));
    return info;
}

absDhcpInfo krnOptionsEngine::getDhcpLeaseInfo() {
    absDhcpInfo info;
    // O_CLOEXEC keeps the descriptor out of any program this process starts through exec. A lease
    // file that cannot be opened returns the info untouched.
    const int fd = ::open(tvcSystemPath(LeaseFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return info;
    std::string text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried. Any other error closes the file and returns
        // the info without setting the DHCP flag.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return info;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);

    // ParseDhcpLease picks one lease out of the whole file text. An empty result marks the info as
    // holding no DHCP data.
    const std::string lease = ParseDhcpLease(text);
    if (lease.empty()) {
        info.setIsDhcpInfo(false);
        return info;
    }
    info.setIsDhcpInfo(true);
    // Each preferred flag records whether its option was found, and the value is taken only in
    // that case.
    bool found = false;
    std::string value = ParseDhcpOption(lease, "option qds-servers", found);
    info.setIsPreferedServer(found);
    if (found)
        info.setPreferedServer(value);
    value = ParseDhcpOption(lease, "option qds-context", found);
    info.setIsPreferedContext(found);
    if (found)
        info.setPreferedContext(value);
    value = ParseDhcpOption(lease, "option qds-tree-name", found);
    info.setIsPreferedTree(found);
    if (found)
        info.setPreferedTree(value);
    return info;
}

std::string krnOptionsEngine::getDefaultFileManager() {
    // A set GNOME_DESKTOP_SESSION_ID wins first. WINDOWMANAGER is then searched for GNOME and KDE
    // without regard to case, and a WINDOWMANAGER naming neither falls through to
    // KDE_FULL_SESSION.
    if (std::getenv("GNOME_DESKTOP_SESSION_ID"))
        return "nautilus";
    if (std::getenv("WINDOWMANAGER")) {
        if (containsText("WINDOWMANAGER", "GNOME"))
            return "nautilus";
        if (containsText("WINDOWMANAGER", "KDE"))
            return "konqueror";
    }
    // A KDE session says so with "true" in lower case.
    const char* kde = std::getenv("KDE_FULL_SESSION");
    return (kde && std::string(kde).find("true") != std::string::npos) ? "konqueror" : "nautilus";
}

std::string krnOptionsEngine::getDefaultOpenCommand() {
    if (std::getenv("GNOME_DESKTOP_SESSION_ID"))
        return "gnome-open";
    if (std::getenv("WINDOWMANAGER")) {
        if (containsText("WINDOWMANAGER", "GNOME"))
            return "gnome-open";
        if (containsText("WINDOWMANAGER", "KDE"))
            return "kfmclient exec";
    }
    // Here KDE_FULL_SESSION is upper-cased before the search, so true in any letter case selects
    // the KDE command.
    return containsText("KDE_FULL_SESSION", "TRUE") ? "kfmclient exec" : "gnome-open";
}

void krnOptionsEngine::addStartupMap(const absMount& mount) {
    m_UserRegister.reinit();
    // Each mapping is a section named by its local path, so adding the same local path again
    // overwrites that mapping's keys.
    const std::string section = mount.getLocalPath();
    m_UserRegister.setItemByPath(StartupMapsFile, section, "UserName", mount.getUserName());
    m_UserRegister.setItemByPath(StartupMapsFile, section, "Tree", mount.getTreeName());
    m_UserRegister.setItemByPath(StartupMapsFile, section, "Context", mount.getContext());
    m_UserRegister.setItemByPath(StartupMapsFile, section, "Mapped", mount.getMappedPath());
    m_UserRegister.sync();
}

void krnOptionsEngine::removeStartupMap(const std::string& localPath) {
    m_UserRegister.reinit();
    // Removes the whole section that addStartupMap stored for this local path.
    m_UserRegister.RemoveSection(StartupMapsFile, localPath);
    m_UserRegister.sync();
}
