#pragma once

#include "tvcFileDescriptor.h"

#include <string>
#include <sys/types.h>

// The daemon's pid file, "/var/opt/tarvex/run/tvxfsd.pid" under the system root.
// The file holds the pid in decimal; the running daemon keeps it open with an
// exclusive lock, so a second daemon finds out reliably that one is running,
// and a file left behind by a daemon that died is simply taken over.
class tvxfsdPidFile {
public:
    enum class Result { Acquired, AlreadyRunning, Failed };

    explicit tvxfsdPidFile(std::string path);
    // Removes the file when this object still owns it.
    ~tvxfsdPidFile();
    tvxfsdPidFile(const tvxfsdPidFile&) = delete;
    tvxfsdPidFile& operator=(const tvxfsdPidFile&) = delete;

    // Locks the file and writes the own pid into it. AlreadyRunning when another
    // daemon holds the lock or the file names a live process started as a tvxfsd;
    // otherPid() then tells which. Failed when the file cannot be made; error()
    // says why.
    Result acquire();

    // Removes the file if it is still the one this object wrote.
    void release();

    pid_t otherPid() const { return m_otherPid; }
    const std::string& error() const { return m_error; }
    const std::string& path() const { return m_path; }

    // The pid a pid file names, or 0 when it names none.
    static pid_t parsePid(const std::string& text);
    // True when the process lives and the program path of its command line ends in "/tvxfsd" or is "tvxfsd".
    static bool isDaemonProcess(pid_t pid);

private:
    std::string m_path;
    tvcFileDescriptor m_fd;
    pid_t m_otherPid = 0;
    std::string m_error;
};
