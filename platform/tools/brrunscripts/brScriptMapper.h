#pragma once

#include "brScriptInterpreter.h"

#include <string>

// Makes the mappings a script's MAP lines ask for, through the client SDK's
// BRSetDriveBase2 on a connection to the server. A connection the directory
// login does not cover is authenticated with the password the tool was given.
class brScriptMapper {
public:
    // password is referred to, not copied: its owner wipes it.
    brScriptMapper(std::string defaultServer, std::string userFullName, const std::string& password);

    // Makes the mapping: true when it was made. report is the line that says what
    // was mapped, or why not. A drive letter's mapping folder is made when missing.
    bool map(const brMapRequest& request, std::string& report);

    // The local path of a MAP line's local part: a drive letter becomes a link named
    // after it in the mapping folder of "map.conf" ("Map_Link_Default_Location",
    // default "%HOME"; "%HOME" and "%user" expand to the home folder and the login
    // name); "~" at the start is the home folder; other paths stay as they are.
    static std::string localPath(const std::string& local);

private:
    std::string m_defaultServer;
    std::string m_userFullName;
    const std::string& m_password;
};
