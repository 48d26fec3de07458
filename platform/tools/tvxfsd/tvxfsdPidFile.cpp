/*
 * Guards the daemon's single instance through its pid file. acquire creates the file if needed,
 * takes a non-blocking exclusive flock and checks whether the pid already written names a live
 * tvxfsd. If not, it overwrites the file with its own pid and keeps the descriptor, and with it
 * the lock, in m_fd. release, also run by the destructor, unlinks the path only if it still names
 * the inode of that descriptor, then closes it.
 */
#include "tvxfsdPidFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads from the start of the file and stops after the first read that reaches 1024 bytes or more.
// A read error ends the text the same way end of file does.
std::string readAll(int fd) {
    std::string text;
    char buffer[64];
    ::lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 1024)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

tvxfsdPidFile::tvxfsdPidFile(std::string path) : m_path(std::move(path)) {}

tvxfsdPidFile::~tvxfsdPidFile() {
    release();
}

// Skips leading spaces and tabs, then reads at most ten digits and ignores whatever follows. "
// 123\n" gives 123, while "abc", "0" or any value above 0x3fffffff give 0.
pid_t tvxfsdPidFile::parsePid(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    return digits > 0 && value > 0 && value <= 0x3fffffff ? static_cast<pid_t>(value) : 0;
}

bool tvxfsdPidFile::isDaemonProcess(pid_t pid) {
    if (pid <= 0)
        return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string program;
    if (!in || !std::getline(in, program, '\0'))
        return false;
    const std::string name = "tvxfsd";
    return program == name || (program.size() > name.size() &&
                               program.compare(program.size() - name.size() - 1, std::string::npos, "/" + name) == 0);
}

tvxfsdPidFile::Result tvxfsdPidFile::acquire() {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
    tvcFileDescriptor fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.isOpen()) {
        m_error = "cannot open " + m_path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // The pid is read even when the lock is refused, so the caller can name the other daemon.
    // EWOULDBLOCK means another process holds the lock.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        m_otherPid = parsePid(readAll(fd.get()));
        if (errno == EWOULDBLOCK)
            return Result::AlreadyRunning;
        m_error = "cannot lock " + m_path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // A daemon that holds no lock on the file (one started another way) still counts when it lives.
    const pid_t named = parsePid(readAll(fd.get()));
    // The file's own pid is excluded, so a file that already names this process is simply
    // rewritten.
    if (named != ::getpid() && isDaemonProcess(named)) {
        m_otherPid = named;
        return Result::AlreadyRunning;
    }
    const std::string text = std::to_string(::getpid()) + "\n";
    // The file is truncated and rewound before writing, so an old, longer pid leaves no trailing
    // digits.
    if (::ftruncate(fd.get(), 0) != 0 || ::lseek(fd.get(), 0, SEEK_SET) != 0 || !writeAll(fd.get(), text)) {
        m_error = "cannot write " + m_path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    m_fd = std::move(fd);
    return Result::Acquired;
}

void tvxfsdPidFile::release() {
    if (!m_fd.isOpen())
        return;
    // Only the file this daemon wrote: someone may have replaced it in the meantime.
    struct stat held, current;
    // lstat does not follow a symlink put at the path, so only the very file this descriptor holds
    // is unlinked.
    if (::fstat(m_fd.get(), &held) == 0 && ::lstat(m_path.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
        held.st_ino == current.st_ino)
        ::unlink(m_path.c_str());
    m_fd.reset();
}
