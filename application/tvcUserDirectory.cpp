#include "tvcUserDirectory.h"

#include "bcpException.h"
#include "tvcHomeDirectory.h"
#include "vkIniRegister.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPrivateDirectoryOfUser(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string tvcUserDirectory::home() {
    return tvcHomeDirectory();
}

std::string tvcUserDirectory::userName() {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return pw->pw_name;
    for (const char* variable : {"LOGNAME", "USER"})
        if (const char* name = std::getenv(variable); name && *name)
            return name;
    return std::string();
}

std::string tvcUserDirectory::settingsDirectory() {
    // Without a home there is no such folder ("/.tarvex/tvc" is not the user's):
    // the register refuses "" and the private fallback is used.
    const std::string folder = home();
    return folder.empty() ? std::string() : folder + "/.tarvex/tvc";
}

std::string tvcUserDirectory::privateFallbackDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string stem = base + "/tarvex-tvc-" + std::to_string(geteuid());

    // mkdir never follows a symbolic link at the last component, so a planted
    // link makes it fail and the check below refuses the name.
    if (mkdir(stem.c_str(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateDirectoryOfUser(stem))
            return stem;
    }
    // The name is taken: every register of this process shares one folder of its own instead.
    static std::mutex guard;
    static std::string madeHere;
    std::lock_guard<std::mutex> lock(guard);
    if (madeHere.rfind(stem + "-", 0) == 0 && isPrivateDirectoryOfUser(madeHere))
        return madeHere;
    std::string pattern = stem + "-XXXXXX";
    if (mkdtemp(pattern.data())) {
        madeHere = pattern;
        return madeHere;
    }
    throw bcpException("Cannot create a private settings directory under " + base + ": " + std::strerror(errno), errno,
                       __FILE__, __LINE__, "Undefined");
}

std::string tvcUserDirectory::locate(vkIniRegister& aRegister) {
    const std::string preferred = settingsDirectory();
    if (aRegister.setLocation(preferred))
        return preferred;
    const std::string fallback = privateFallbackDirectory();
    aRegister.setLocation(fallback);
    return fallback;
}
