#pragma once

#include "bcpException.h"

#include <string>
#include <utility>

// The workstation's credential store: one user name and password per directory
// tree, kept in the desktop's Secret Service (gnome-keyring, KWallet, ...) under
// the schema "com.tarvex.tvc.Credentials" with the attributes "tree" and "user".
// Tree names are compared without regard to case, as the directory does; they
// are stored upper-cased. User names are kept exactly as given.
//
// The store counts as switched off when the file
// tvcSystemPath("/etc/opt/tarvex/vosa/disabled") exists (an administrator's
// switch; its content does not matter), or when no Secret Service is reachable
// on the session bus.
//
// Passwords never reach a trace line; the copies this class makes are wiped.
class tvcVOSA {
public:
    TVC_EXCEPTION;

    // Codes of the exceptions thrown here besides the Secret Service's own error codes.
    enum : int { StoreSwitchedOff = -1, NoSessionBus = -2, StoreFailed = -3 };

    tvcVOSA();
    ~tvcVOSA();
    tvcVOSA(const tvcVOSA&) = delete;
    tvcVOSA& operator=(const tvcVOSA&) = delete;

    // Fills *user with the user stored for the tree, "" when none is stored.
    // Returns 0; a store that cannot be read throws Exception.
    int GetCredentials(const std::string& tree, std::string* user);

    // Stores user and password for the tree, replacing whatever the tree had.
    // Returns 0; a store that cannot be written throws Exception.
    int SaveCredentials(const std::string& user, const std::string& password, const std::string& tree);

    // The password stored for exactly this tree and user: true and *password
    // filled, or false when there is none. A store that cannot be read throws.
    bool GetPassword(const std::string& tree, const std::string& user, std::string* password);

    // Forgets what is stored for the tree (nothing stored is no error).
    void RemoveCredentials(const std::string& tree);

    // True when the store cannot be used: switched off, no session bus, or no
    // Secret Service on it. Answers within about a second at the very worst and
    // starts nothing but the bus's own activation of the service.
    static bool isVosaDisabled();

    // The file whose presence switches the store off.
    static std::string disabledMarkerPath();
};
