#pragma once

#include "simnetFixture.h"
#include "tvcTestSupport.h"
#include "x11Fixture.h"

#include <sys/types.h>

#include <memory>
#include <string>

namespace tvctest {

// A simulated workstation the tray program can start on: a network, the
// client's installation from this build, a private home folder, and the
// file-system daemon when asked for.
class TrayWorkstation {
public:
    explicit TrayWorkstation(const std::string& descriptionJson = SimNet::defaultDescription());
    ~TrayWorkstation();

    SimNet& net() { return m_net; }
    const std::string& home() const { return m_home.path(); }

    // Starts the daemon by its installed path and waits until it has written its pid file.
    void startDaemon();
    void stopDaemon();
    pid_t daemonPid() const { return m_daemon ? m_daemon->pid() : -1; }

    // Where the tray program of this build is.
    static std::string trayProgram();
    // The environment the programs of the workstation get: HOME, TVC_SYSROOT, a private runtime folder.
    ChildProcess::Environment environment(const std::string& display) const;

private:
    SimNet m_net;
    TempDir m_home;
    std::unique_ptr<ChildProcess> m_daemon;
};

} // namespace tvctest
