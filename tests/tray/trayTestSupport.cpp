/*
 * Builds a simulated workstation the tray program can run on. The constructor copies this build's
 * installation template into the simulated network's root; startDaemon runs the daemon from that
 * copy and waits for its pid file, and stopDaemon or the destructor drops it. environment gives
 * child programs a private home and runtime folder and the simulated root.
 */
#include "trayTestSupport.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace tvctest {

using namespace std::chrono_literals;

// overwrite_existing lets the template replace files the network's description already made;
// copy_symlinks keeps links as links.
TrayWorkstation::TrayWorkstation(const std::string& descriptionJson) : m_net(descriptionJson) {
    // The client's installation as this build makes it: the daemon and the version file.
    std::filesystem::copy(TVC_SYSROOT_TEMPLATE_DIR, m_net.root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks |
                              std::filesystem::copy_options::overwrite_existing);
}

TrayWorkstation::~TrayWorkstation() {
    stopDaemon();
}

void TrayWorkstation::startDaemon() {
    const std::string pidFile = m_net.path("/var/opt/tarvex/run/tvxfsd.pid");
    m_daemon = std::make_unique<ChildProcess>(std::vector<std::string>{m_net.path("/opt/tarvex/tvc/bin/tvxfsd")});
    const std::string expected = std::to_string(m_daemon->pid());
    // The pid file must begin with this child's pid, so a file left by an earlier daemon doesn't
    // count; after five seconds the daemon's standard error goes into the exception.
    if (!waitFor([&] { return readFile(pidFile).find(expected) == 0; }, 5s))
        throw std::runtime_error("the daemon did not start: " + m_daemon->standardError());
}

void TrayWorkstation::stopDaemon() {
    // Drops the ChildProcess handle; with no daemon started it does nothing.
    m_daemon.reset();
}

std::string TrayWorkstation::trayProgram() {
    return TVC_TRAY_PROGRAM;
}

ChildProcess::Environment TrayWorkstation::environment(const std::string& display) const {
    ChildProcess::Environment environment;
    environment.set["HOME"] = m_home.path();
    environment.set["TVC_SYSROOT"] = m_net.root();
    // The home folder doubles as the runtime folder. An empty display removes DISPLAY from the
    // child's environment rather than setting it empty.
    environment.set["XDG_RUNTIME_DIR"] = m_home.path();
    environment.set["QT_QPA_PLATFORM"] = "xcb";
    if (display.empty())
        environment.unset.push_back("DISPLAY");
    else
        environment.set["DISPLAY"] = display;
    return environment;
}

} // namespace tvctest
