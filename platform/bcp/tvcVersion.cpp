/*
 * Reads the file-system module's version from its /proc file, whose path goes through
 * tvcSystemPath. Returns the first non-empty value after a "Tvxfs Version" key followed by "=" or
 * ":".
 */
#include "tvcVersion.h"

#include "tvcStringUtils.h"
#include "tvcSystemPath.h"

#include <fstream>

std::string tvcVersion::TVXFS() {
    const std::string path = tvcSystemPath("/proc/tvxfs/Version");
    std::ifstream file(path);
    if (!file)
        throw Exception("The file system module is not loaded: cannot read " + path, NoVersionFile, __FILE__, __LINE__,
                        "tvcVersion");
    const std::string key = "Tvxfs Version";
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        // Spaces may sit around the separator, so "Tvxfs Version : 1.2" gives "1.2". A line with
        // an empty value is skipped, and the search goes on.
        std::string rest = Trim(line.substr(key.size()));
        if (rest.empty() || (rest[0] != '=' && rest[0] != ':'))
            continue; // another key that begins the same way
        rest = Trim(rest.substr(1));
        if (!rest.empty())
            return rest;
    }
    throw Exception(path + " has no \"" + key + "\" line", NoVersionLine, __FILE__, __LINE__, "tvcVersion");
}
