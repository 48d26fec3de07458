#pragma once

#include <string>

// Opens a web address with the desktop's open command ("gnome-open",
// "kfmclient exec"): the command's words and the address as separate
// arguments, started detached, never through a shell. When the opener cannot
// be started the user is told so in a critical message box. True when it started.
bool tvcOpenUrl(const std::string& openCommand, const std::string& address);

// The failure text of the box: "Unable to open web-site: [%s]\n%s\n%s" (translated),
// filled with the address and the two parts of the reason, whatever their length.
std::string tvcOpenUrlFailureText(const std::string& address, const std::string& output, const std::string& error);
