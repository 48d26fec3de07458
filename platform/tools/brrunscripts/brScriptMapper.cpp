/*
 * Carries out one MAP request. map picks the server and turns the local part into a filesystem
 * path with localPath. It then opens a connection, logs in if needed, and asks BRSetDriveBase2 to
 * bind that path to the volume path. Each failure, whether a caught bcpException or a nonzero
 * result, becomes a report line and a false return. Drive letters resolve into a folder read from
 * map.conf on every call, with %HOME and %user substituted.
 */
#include "brScriptMapper.h"

#include "BRSdk.h"
#include "bcpConnection2.h"
#include "tvcIniText.h"
#include "tvcSystemPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// HOME is used when set and non-empty. Otherwise the password entry of the real user supplies the
// folder, and "" results when neither gives one.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string accountName() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text, so a replacement that itself contains from is not
    // expanded again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string mapLinkFolder() {
    std::ifstream in(tvcSystemPath("/etc/opt/tarvex/tvc/map.conf"));
    std::ostringstream text;
    text << in.rdbuf();
    const tvcIniText ini = tvcIniText::parse(text.str());
    const std::string* value = ini.find("", "Map_Link_Default_Location");
    // A missing file or an empty setting gives %HOME, which is the home folder itself.
    std::string folder = value && !value->empty() ? *value : "%HOME";
    replaceAll(folder, "%HOME", homeFolder());
    replaceAll(folder, "%user", accountName());
    return folder;
}

std::string hex(int code) {
    char text[16];
    // Negative codes print in their unsigned form, so -1 shows as 0xFFFFFFFF.
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
    return text;
}

} // namespace

brScriptMapper::brScriptMapper(std::string defaultServer, std::string userFullName, const std::string& password)
    : m_defaultServer(std::move(defaultServer)), m_userFullName(std::move(userFullName)), m_password(password) {}

std::string brScriptMapper::localPath(const std::string& local) {
    // "F:" becomes <mapping folder>/F, keeping the letter's case.
    if (local.size() == 2 && local[1] == ':')
        return mapLinkFolder() + "/" + local.substr(0, 1);
    // "~/x" becomes <home>/x; "~x" is not a home path and stays as written.
    if (local == "~" || local.rfind("~/", 0) == 0)
        return homeFolder() + local.substr(1);
    return local;
}

bool brScriptMapper::map(const brMapRequest& request, std::string& report) {
    const std::string server = request.server.empty() ? m_defaultServer : request.server;
    const std::string remote = request.volume + ":" + request.path;
    const bool isDrive = !request.local.empty() && request.local.back() == ':';
    // what repeats the request for error reports, with = after a drive letter and := after a path,
    // as in "MAP F:=SRV/VOL:dir: ".
    const std::string what = "MAP " + request.local + (isDrive ? "=" : ":=") + server + "/" + remote + ": ";
    if (server.empty()) {
        report = what + "no server given";
        return false;
    }
    const std::string local = localPath(request.local);
    // Only a drive letter that localPath rewrote gets its parent folder made, and a failure to
    // make it is ignored here.
    if (local != request.local && request.local.size() == 2) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(local).parent_path(), ec);
    }
    try {
        BCP::bcpConnection2 connection;
        connection.OpenConnByName(server, 0x8000, 8, 0x8000);
        if (connection.getAuthenticationState() == BCP::NOT_AUTHENTICATED) {
            // The directory login covers the servers of its tree without a password;
            // the password is for a server it does not cover.
            try {
                connection.LoginToFileServer(m_userFullName, "");
            } catch (const bcpException&) {
                // Without a password the failed login is rethrown to the outer handler, which
                // turns it into the report.
                if (m_password.empty())
                    throw;
                connection.LoginToFileServer(m_userFullName, m_password);
            }
        }
        const int result = BRSetDriveBase2(local.c_str(), connection.getConnHandle(), 0, remote.c_str(), 0);
        if (result != 0) {
            report = what + "failed with error " + hex(result);
            return false;
        }
    } catch (const bcpException& e) {
        report = what + e.getDescription() + " (error " + hex(e.getCode()) + ")";
        return false;
    }
    // The success line adds the resolved local path in parentheses when it differs from what the
    // script wrote.
    report =
        "Drive " + request.local + " = " + server + "/" + remote + (local != request.local ? " (" + local + ")" : "");
    return true;
}
