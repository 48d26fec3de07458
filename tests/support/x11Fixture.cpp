#include "x11Fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The process's own environment, the base for each child's.
extern char** environ;

namespace tvctest {

namespace {

using namespace std::chrono_literals;

// Each variable named in set or unset is dropped, then the set ones are appended, so a set name
// appears once with its new value: PATH=/bin plus set DISPLAY=":5" gives PATH=/bin and DISPLAY=:5,
// whether or not DISPLAY was there before.
std::vector<std::string> environmentWith(const ChildProcess::Environment& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        bool dropped = changes.set.count(name) != 0;
        for (const std::string& unset : changes.unset)
            dropped = dropped || unset == name;
        if (!dropped)
            result.push_back(text);
    }
    for (const auto& [name, value] : changes.set)
        result.push_back(name + "=" + value);
    return result;
}

// The pointers point into the strings' buffers, so texts must outlive the result and stay
// unchanged; the trailing null ends the list as exec-style calls require.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

// The condition is checked before the deadline, so one already true returns at once even with a
// zero timeout; otherwise it is polled every 20 ms.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment, int passFd) {
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = environmentWith(environment);
    std::vector<char*> argp = pointers(arguments);
    std::vector<char*> envp = pointers(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in this order: stdin from /dev/null, stdout and stderr into
    // files of m_dir, which the member made before this body ran, then passFd copied onto
    // descriptor 3.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_dir.file("stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_dir.file("stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (passFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    // A group of its own, so that ending it never reaches the test.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id is its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    // posix_spawnp returns an error number rather than setting errno, hence strerror(error).
    const int error = posix_spawnp(&m_pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv.front() + ": " + std::strerror(error));
}

ChildProcess::~ChildProcess() {
    terminate();
}

// Polls with WNOHANG every 10 ms. An exit gives its code and a signal 128 plus its number, so
// SIGTERM (15) gives 143; -1 on timeout. Once reaped the status is kept, since waitpid cannot be
// asked again.
int ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_ended) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_ended = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(10ms);
    }
    return m_status;
}

bool ChildProcess::running() {
    // With no time left, one waitpid decides: -1 means the child has not ended.
    return wait(0ms) == -1;
}

bool ChildProcess::stopped() const {
    // The state follows the name in parentheses, which may hold blanks of its own.
    const std::string stat = readFile("/proc/" + std::to_string(m_pid) + "/stat");
    // rfind takes the last ") ", so a name holding ") " cannot mislead; 'T' is the stopped state.
    // An unreadable file gives an empty text and false.
    const auto end = stat.rfind(") ");
    return !m_ended && end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
}

void ChildProcess::resume() {
    // No signal after reaping, since the pid may already belong to another process.
    if (m_pid > 0 && !m_ended)
        ::kill(m_pid, SIGCONT);
}

void ChildProcess::terminate() {
    if (m_pid <= 0 || m_ended)
        return;
    ::kill(m_pid, SIGTERM);
    ::kill(m_pid, SIGCONT); // a stopped program takes the signal only once it goes on
    // Three seconds to end after SIGTERM, then SIGKILL and three more.
    if (wait(3s) == -1) {
        ::kill(m_pid, SIGKILL);
        wait(3s);
    }
}

std::string ChildProcess::standardOutput() const {
    return readFile(m_dir.file("stdout"));
}

std::string ChildProcess::standardError() const {
    return readFile(m_dir.file("stderr"));
}

XServer::XServer(const std::string& screen) {
    int ready[2];
    // Xvfb receives the write end as descriptor 3; the parent closes its copy so that read sees
    // end of file if Xvfb dies before writing, instead of blocking.
    if (::pipe(ready) != 0)
        throw std::runtime_error("pipe");
    m_server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
        ChildProcess::Environment{}, ready[1]);
    ::close(ready[1]);
    // Xvfb writes the display number it took, then a newline, once it accepts clients.
    std::string number;
    char c;
    // Reads until newline or end of file: "5\n" gives ":5"; nothing read throws with Xvfb's error
    // output. A throw destroys the already built m_server, which stops Xvfb.
    while (::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start: " + m_server->standardError());
    m_name = ":" + number;
    // The test's own connection, handed out through display() to the tray, window-manager and x11
    // helpers.
    m_display = XOpenDisplay(m_name.c_str());
    if (m_display == nullptr)
        throw std::runtime_error("cannot open the display " + m_name);
}

XServer::~XServer() {
    // Members go after this body, so the display closes before Xvfb is stopped.
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

TrayHost::TrayHost(const XServer& server, const std::string& edge) {
    ChildProcess::Environment environment;
    environment.set["DISPLAY"] = server.name();
    m_trayer = std::make_unique<ChildProcess>(std::vector<std::string>{"trayer", "--edge", edge, "--align", "right",
                                                                       "--widthtype", "request", "--height", "26"},
                                              environment);
    // _NET_SYSTEM_TRAY_S0 is the system tray selection of screen 0; once trayer owns it, its owner
    // window is kept as the tray manager.
    if (!waitFor([&] { return x11::selectionOwner(server.display(), "_NET_SYSTEM_TRAY_S0") != 0; }, 10s))
        throw std::runtime_error("trayer did not take the tray selection: " + m_trayer->standardError());
    m_manager = x11::selectionOwner(server.display(), "_NET_SYSTEM_TRAY_S0");
}

TrayHost::~TrayHost() = default;

WindowManager::WindowManager(const XServer& server) {
    ChildProcess::Environment environment;
    environment.set["DISPLAY"] = server.name();
    // An empty folder of its own for the user's settings, so the system's stock ones apply.
    environment.set["XDG_CONFIG_HOME"] = m_settings.path();
    environment.set["XDG_CACHE_HOME"] = m_settings.path();
    // Unset so openbox reaches no session manager of the surrounding desktop.
    environment.unset = {"SESSION_MANAGER"};
    m_openbox = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"}, environment);
    // WM_S0 is the window-manager selection of screen 0; owning it means openbox has taken the
    // screen.
    if (!waitFor([&] { return x11::selectionOwner(server.display(), "WM_S0") != 0; }, 10s))
        throw std::runtime_error("openbox did not take the window-manager selection: " + m_openbox->standardError());
}

WindowManager::~WindowManager() = default;

// Null unless TVC_TEST_WINDOW_MANAGER is exactly "openbox"; callers then run with no window
// manager.
std::unique_ptr<WindowManager> WindowManager::whenAsked(const XServer& server) {
    const char* name = std::getenv("TVC_TEST_WINDOW_MANAGER");
    if (name == nullptr || std::string(name) != "openbox")
        return nullptr;
    return std::make_unique<WindowManager>(server);
}

namespace x11 {

unsigned long rootWindow(_XDisplay* display) {
    return DefaultRootWindow(display);
}

unsigned long selectionOwner(_XDisplay* display, const std::string& selection) {
    // The owner is None (0) while nobody holds the selection, which the waits above test.
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
}

std::pair<std::string, std::string> classHint(_XDisplay* display, unsigned long window) {
    XClassHint hint{};
    // A window without WM_CLASS gives an empty pair; each string Xlib returned is freed after
    // copying.
    if (XGetClassHint(display, window, &hint) == 0)
        return {};
    std::pair<std::string, std::string> result(hint.res_name ? hint.res_name : "",
                                               hint.res_class ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
    return result;
}

namespace {

// Returning 0 ignores the error, where Xlib's default handler would end the program.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// Windows vanish while a test looks; their errors mean nothing here.
struct QuietErrors {
    // Installed for a scope; the previous handler comes back on destruction.
    QuietErrors() : previous(XSetErrorHandler(ignoreErrors)) {}
    ~QuietErrors() { XSetErrorHandler(previous); }
    XErrorHandler previous;
};

// Every window below (and including) window that matches, depth first.
void collect(Display* display, Window window, const std::function<bool(Window)>& matches,
             std::vector<unsigned long>& found) {
    // A window is tested before its children, so parents precede their descendants in found.
    if (matches(window))
        found.push_back(window);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Fails for a window destroyed meanwhile; its subtree is skipped.
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        collect(display, children[i], matches, found);
    if (children != nullptr)
        XFree(children);
}

bool isViewableNamed(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr)
        return false;
    // Exact comparison with WM_NAME; the window must also be viewable.
    const bool named = title == name;
    XFree(name);
    return named && isViewable(display, window);
}

} // namespace

std::vector<unsigned long> windowsNamed(_XDisplay* display, const std::string& title) {
    QuietErrors quiet;
    std::vector<unsigned long> found;
    collect(
        display, DefaultRootWindow(display), [&](Window w) { return isViewableNamed(display, w, title); }, found);
    // Errors of requests still queued arrive during the sync, while the quiet handler is still
    // installed.
    XSync(display, False);
    return found;
}

// Asks the window's client to close through the WM_DELETE_WINDOW protocol; the client decides, so
// the window may stay.
void closeWindow(_XDisplay* display, unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask and no propagation the event goes to the client that made the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

std::vector<unsigned long> windowsWithClass(_XDisplay* display, const std::string& resClass) {
    QuietErrors quiet;
    std::vector<unsigned long> found;
    collect(
        display, DefaultRootWindow(display), [&](Window w) { return classHint(display, w).second == resClass; }, found);
    XSync(display, False);
    return found;
}

unsigned long parentOf(_XDisplay* display, unsigned long window) {
    QuietErrors quiet;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status ok = XQueryTree(display, window, &root, &parent, &children, &count);
    if (children != nullptr)
        XFree(children);
    XSync(display, False);
    // 0 when the window is gone.
    return ok ? parent : 0;
}

std::vector<unsigned long> children(_XDisplay* display, unsigned long window) {
    QuietErrors quiet;
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> result;
    if (XQueryTree(display, window, &root, &parent, &list, &count) != 0)
        result.assign(list, list + count);
    if (list != nullptr)
        XFree(list);
    XSync(display, False);
    return result;
}

// IsViewable means the window and all its ancestors are mapped.
bool isViewable(_XDisplay* display, unsigned long window) {
    QuietErrors quiet;
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::pair<int, int> size(_XDisplay* display, unsigned long window) {
    QuietErrors quiet;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {0, 0};
    return {attributes.width, attributes.height};
}

std::optional<WmHints> wmHints(_XDisplay* display, unsigned long window) {
    XWMHints* read = XGetWMHints(display, window);
    // Null when the window has no WM_HINTS.
    if (read == nullptr)
        return std::nullopt;
    WmHints hints;
    hints.flags = read->flags;
    hints.initialState = read->initial_state;
    hints.iconWindow = read->icon_window;
    hints.windowGroup = read->window_group;
    XFree(read);
    return hints;
}

std::optional<Property> property(_XDisplay* display, unsigned long window, const std::string& name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most 64 32-bit units without deleting the property; type None means it does not
    // exist.
    if (XGetWindowProperty(display, window, XInternAtom(display, name.c_str(), False), 0, 64, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) != Success ||
        type == None) {
        if (data != nullptr)
            XFree(data);
        return std::nullopt;
    }
    Property result;
    char* typeName = XGetAtomName(display, type);
    result.type = typeName != nullptr ? typeName : "";
    XFree(typeName);
    result.format = format;
    // Values are filled only for format 32, where Xlib hands each item back as a long; other
    // formats give type and format with no values.
    for (unsigned long i = 0; i < count && format == 32; ++i)
        result.values.push_back(reinterpret_cast<long*>(data)[i]);
    XFree(data);
    return result;
}

// Xlib's flag and state constants passed through as plain values, to compare with WmHints fields.
long stateHint() {
    return StateHint;
}
long iconWindowHint() {
    return IconWindowHint;
}
long windowGroupHint() {
    return WindowGroupHint;
}
int withdrawnState() {
    return WithdrawnState;
}

} // namespace x11

} // namespace tvctest
