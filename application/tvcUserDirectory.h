#pragma once

#include <string>

class vkIniRegister;

// Where the per-user settings live, and who the user is. Every per-user
// register of the system (options engine, configuration and directory-server
// dialogs, login history) is placed through here, so they all agree.
class tvcUserDirectory {
public:
    // $HOME, or the account's own home when HOME is unset or empty.
    static std::string home();
    // The login name of the real user (password entry; LOGNAME or USER when there is none).
    static std::string userName();
    // home() + "/.tarvex/tvc"; "" when there is no home at all.
    static std::string settingsDirectory();

    // Offers the register the settings directory; when the register refuses it,
    // moves it to a private directory of this user (mode 0700, owned by the
    // user, never a symbolic link) instead of the shared temporary directory,
    // where other users could read or plant the files. Returns the location used.
    static std::string locate(vkIniRegister& aRegister);

    // The private fallback directory: "tarvex-tvc-<uid>" under $TMPDIR (else
    // "/tmp"), created 0700; when that name is taken by anything that is not a
    // private directory of this user, one made with mkdtemp, the same for the
    // whole process. Throws bcpException when none can be made.
    static std::string privateFallbackDirectory();
};
