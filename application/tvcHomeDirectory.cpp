#include "tvcHomeDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string tvcHomeDirectory() {
    if (const char* home = std::getenv("HOME"))
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}
