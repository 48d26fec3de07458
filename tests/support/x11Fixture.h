#pragma once

#include "tvcTestSupport.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Xlib's display type, without Xlib's header.
struct _XDisplay;

namespace tvctest {

// Polls until the condition holds or the time is up; true when it held.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A program started with an argument vector (no shell); what it writes goes to files.
class ChildProcess {
public:
    struct Environment {
        std::map<std::string, std::string> set;
        std::vector<std::string> unset;
    };

    // passFd, when not -1, reaches the program as its descriptor 3.
    explicit ChildProcess(const std::vector<std::string>& argv, const Environment& environment = {}, int passFd = -1);
    // Ends the program (SIGTERM, then SIGKILL) when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The exit status as a parent sees it (0..255), 128 + the signal for a killed
    // program, or -1 when it is still running after the time.
    int wait(std::chrono::milliseconds timeout);
    bool running();
    // Whether the program has stopped itself (a stop point) or was stopped, and goes on.
    bool stopped() const;
    void resume();
    void terminate();
    std::string standardOutput() const;
    std::string standardError() const;

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = -1;
};

// A display of the test's own (Xvfb on a free display number), so that what a
// test docks, or the absence of a tray it relies on, is not shared with other tests.
class XServer {
public:
    // The screen as Xvfb's -screen option gives it: width x height x depth.
    explicit XServer(const std::string& screen = "800x600x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N"
    const std::string& name() const { return m_name; }
    // A connection of the test's own, for looking at windows.
    _XDisplay* display() const { return m_display; }

private:
    std::unique_ptr<ChildProcess> m_server;
    std::string m_name;
    _XDisplay* m_display = nullptr;
};

// The freedesktop system tray of Debian's trayer on a display.
class TrayHost {
public:
    // Starts trayer along the screen's edge ("top" or "bottom") and waits until it owns the
    // screen's tray selection.
    explicit TrayHost(const XServer& server, const std::string& edge = "top");
    ~TrayHost();

    // The owner of the tray selection.
    unsigned long managerWindow() const { return m_manager; }

private:
    std::unique_ptr<ChildProcess> m_trayer;
    unsigned long m_manager = 0;
};

// Debian's openbox managing a display, with its stock settings (a window that is mapped
// takes the focus, a click focuses; no settings of the user's), for the tests where the
// focus between windows matters. Ends it when the object goes.
class WindowManager {
public:
    // Starts openbox and waits until it owns the screen's window-manager selection.
    explicit WindowManager(const XServer& server);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The window manager the test's run asks for (TVC_TEST_WINDOW_MANAGER=openbox), started on
    // the server; none when it asks for none.
    static std::unique_ptr<WindowManager> whenAsked(const XServer& server);

private:
    TempDir m_settings;
    std::unique_ptr<ChildProcess> m_openbox;
};

// What a test looks at in the X server; window ids are plain numbers.
namespace x11 {

unsigned long rootWindow(_XDisplay* display);
unsigned long selectionOwner(_XDisplay* display, const std::string& selection);
// Every window of the screen whose class hint has that class, depth first.
std::vector<unsigned long> windowsWithClass(_XDisplay* display, const std::string& resClass);
// Every viewable window of the screen with that title.
std::vector<unsigned long> windowsNamed(_XDisplay* display, const std::string& title);
// Asks the window's program to close it, as a window manager's close button does.
void closeWindow(_XDisplay* display, unsigned long window);
// 0 when the window is gone.
unsigned long parentOf(_XDisplay* display, unsigned long window);
// The window's children in their stacking order, the lowest first.
std::vector<unsigned long> children(_XDisplay* display, unsigned long window);
bool isViewable(_XDisplay* display, unsigned long window);
// Width and height.
std::pair<int, int> size(_XDisplay* display, unsigned long window);
std::pair<std::string, std::string> classHint(_XDisplay* display, unsigned long window);

struct WmHints {
    long flags = 0;
    int initialState = -1;
    unsigned long iconWindow = 0;
    unsigned long windowGroup = 0;
};
std::optional<WmHints> wmHints(_XDisplay* display, unsigned long window);

struct Property {
    std::string type;
    int format = 0;
    std::vector<long> values;
};
std::optional<Property> property(_XDisplay* display, unsigned long window, const std::string& name);

// The values of the Xlib constants the tests compare with.
long stateHint();
long iconWindowHint();
long windowGroupHint();
int withdrawnState();

} // namespace x11

} // namespace tvctest
