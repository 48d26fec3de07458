/*
 * Wraps realpath and readlink so they return strings, with an empty string meaning failure.
 */
#include "tvcResolvedPath.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

std::string tvcResolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) == nullptr ? std::string() : std::string(resolved);
}

std::string tvcLinkTarget(const std::string& link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    // readlink adds no terminator. A result that fills the whole buffer may have been cut short,
    // so it counts as failure.
    return length <= 0 || length >= static_cast<ssize_t>(sizeof target) ? std::string() : std::string(target, length);
}
