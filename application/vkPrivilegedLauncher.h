#pragma once

#include "tvcConventions.h"

#include <string>
#include <vector>

// Starts a system tool with administrator rights: through kdesu when it is on
// PATH, else through gnomesu, else directly. The tool is started detached and
// not awaited; a launch counts as done when the launcher started.
class vkPrivilegedLauncher {
public:
    TVC_EXCEPTION;

    // The launchers in the order they are tried; the empty name is the direct start.
    static const std::vector<std::string>& launchers();

    // Starts the command (program and arguments) and returns the launcher that
    // started it, "" for the direct start. A launcher that is present but cannot
    // be started gives way to the next. Throws Exception, code 0, with the reason
    // when not even the direct start works.
    static std::string Start(const std::vector<std::string>& command);

    // The argument vector that starts the command through the launcher.
    static std::vector<std::string> launchLine(const std::string& launcher, const std::vector<std::string>& command);

    // The program's path in a folder of PATH, empty when none holds it executable.
    static std::string findOnPath(const std::string& program);

    // The command as one shell text, each argument quoted where it needs it; the
    // two launchers take the command as one text and hand it to a root shell.
    static std::string shellText(const std::vector<std::string>& command);
};
