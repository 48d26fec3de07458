#pragma once

// Steps the tests of the volumes share: a salvage area on another file system, and a call run in a
// child process that stops itself at one of the project's stop points (stoppedProcess.h).

#include "simnetFixture.h"
#include "stoppedProcess.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bfstest {

// A folder on /dev/shm (tmpfs: another file system than the test's), removed with everything
// in it when the object goes; empty when it cannot be made.
class TmpfsDir {
public:
    TmpfsDir() {
        char pattern[] = "/dev/shm/tvc-XXXXXX";
        if (::mkdtemp(pattern))
            m_path = pattern;
    }
    ~TmpfsDir() {
        if (!m_path.empty())
            tvctest::removeTree(m_path);
    }
    TmpfsDir(const TmpfsDir&) = delete;
    TmpfsDir& operator=(const TmpfsDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Puts the network's salvage area of FS1/DATA in tmpfs (another file system than the volume's),
// so that salvages copy the bytes instead of renaming them; false when /dev/shm is no file system
// of its own here.
inline bool salvageAreaElsewhere(tvctest::SimNet& net, const TmpfsDir& tmpfs) {
    struct stat shm {};
    struct stat volume {};
    if (tmpfs.path().empty() || ::stat(tmpfs.path().c_str(), &shm) != 0 ||
        ::stat(net.volumeRoot("FS1", "DATA").c_str(), &volume) != 0 || shm.st_dev == volume.st_dev)
        return false;
    const std::string area = net.store().salvageRoot("FS1", "DATA");
    std::filesystem::copy(area, tmpfs.path() + "/DATA", std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(area);
    std::filesystem::create_directory_symlink(tmpfs.path() + "/DATA", area);
    return true;
}

// The calls stopped at a stop point, as every test that races two processes uses them.
using tvctest::killStopped;
using tvctest::resumeStopped;
using tvctest::runUntilStopped;

} // namespace bfstest
