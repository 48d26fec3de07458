#pragma once

#include <string>

namespace tvctest {

// Puts the client installation of the build (<build>/sysroot-template: tvxfsd,
// brrunscripts, lscript/run_script_*.sh, tvc_ver.txt under opt/tarvex/tvc/bin)
// into a system root: programs as links to the built ones, other files as
// copies the test may change.
void installClientTools(const std::string& sysroot);

// Where a program of the installation lives under the system root, e.g.
// clientToolPath(root, "tvxfsd") -> root + "/opt/tarvex/tvc/bin/tvxfsd".
std::string clientToolPath(const std::string& sysroot, const std::string& name);

} // namespace tvctest
