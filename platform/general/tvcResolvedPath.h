#pragma once

#include <string>

// The path with every link and "." or ".." resolved; empty when it does not exist.
std::string tvcResolvedPath(const std::string& path);

// Where a symbolic link (one of /proc's among them) points; empty when it cannot be read.
std::string tvcLinkTarget(const std::string& link);
