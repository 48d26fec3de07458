/*
 * Copies the tree at TVC_SYSROOT_TEMPLATE into the given system root. Symbolic links are recreated
 * with the same target, directories are made, and other files are copied over any existing ones.
 * clientToolPath builds a program's path under the root's bin directory.
 */
#include "ClientInstallation.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tvctest {

void installClientTools(const std::string& sysroot) {
    const fs::path from = TVC_SYSROOT_TEMPLATE;
    if (!fs::is_directory(from))
        throw std::runtime_error("no client installation template at " + from.string());
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path to = fs::path(sysroot) / entry.path().lexically_relative(from);
        if (entry.is_symlink()) {
            fs::create_directories(to.parent_path());
            // create_symlink fails when the destination exists, so any earlier link or file is
            // removed first.
            fs::remove(to);
            fs::create_symlink(fs::read_symlink(entry.path()), to);
        } else if (entry.is_directory()) {
            fs::create_directories(to);
        } else {
            fs::create_directories(to.parent_path());
            fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
        }
    }
}

std::string clientToolPath(const std::string& sysroot, const std::string& name) {
    return sysroot + "/opt/tarvex/tvc/bin/" + name;
}

} // namespace tvctest
