/*
 * Places fixed installation paths under the TVC_SYSROOT root, trimmed of trailing slashes so joins
 * never double one.
 */
#include "tvcSystemPath.h"

#include <cstdlib>

std::string tvcSysRoot() {
    const char* root = std::getenv("TVC_SYSROOT");
    std::string result = (root && *root) ? root : "/";
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string tvcSystemPath(const std::string& absolutePath) {
    const std::string root = tvcSysRoot();
    if (root == "/")
        return absolutePath;
    // A relative path still lands inside the root: "etc" under "/sim" gives "/sim/etc".
    if (absolutePath.empty() || absolutePath.front() != '/')
        return root + "/" + absolutePath;
    return root + absolutePath;
}
