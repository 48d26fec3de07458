#pragma once

#include <string>

// The client's installation lives at fixed absolute paths ("/etc/opt/tarvex/tvc",
// "/opt/tarvex/tvc/bin/...", "/var/opt/tarvex/run/tvxfsd.pid", "/proc/tvxfs/Version").
// They are all looked up under one root, TVC_SYSROOT ("/" when unset), so a
// whole workstation can be simulated in a folder.
std::string tvcSysRoot();

// The location of an absolute installation path under the root.
std::string tvcSystemPath(const std::string& absolutePath);
