#include "tvcHomeDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string tvcHomeDirectory() {
    // An empty HOME names no folder at all; taken as a path it would be "/".
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}
