/*
 * Docks the tray icon's window into the freedesktop system tray over X11. The constructor sets the
 * dock hints and looks for the screen's tray manager once a second. When it finds one, it sends
 * the dock request and the KDE dock properties, then sets the pixmap. The manager answers by
 * reparenting the window into the tray; the native event filter watches for that reparenting and
 * then shows the window. The failed-try count and the dock request's error state are file-wide, so
 * tries are counted across every icon the process makes.
 */
#include "TrayIconFreeDesktop.h"

#include "tvcX11Display.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Xlib last: its macros clash with names in Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xproto.h>

namespace {

// Tries to find a tray manager fail at most this often before the process gives up.
constexpr int lastFailedTry = 11;
// The freedesktop system-tray opcode that asks the manager to embed the window named in the
// message's data.
constexpr long SYSTEM_TRAY_REQUEST_DOCK = 0;

// Never reset, so a later icon gets only the tries that earlier ones left unused.
int failedTryCount = 0;
// Set by the error handler while a dock request is sent; Success means no X error came back for
// it.
int dockError = Success;
XErrorHandler previousErrorHandler = nullptr;

// Records the code of an X error, then lets the handler that was in place before see it too.
int dock_xerrhandler(Display* display, XErrorEvent* error) {
    dockError = error->error_code;
    return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

bool sendTrayOpcode(Display* display, Window manager, long opcode, long data1, long data2, long data3) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = manager;
    event.xclient.message_type = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = opcode;
    event.xclient.data.l[2] = data1;
    event.xclient.data.l[3] = data2;
    event.xclient.data.l[4] = data3;

    dockError = Success;
    previousErrorHandler = XSetErrorHandler(dock_xerrhandler);
    XSendEvent(display, manager, False, NoEventMask, &event);
    // XSync waits until the server has handled the request, so any error it causes reaches
    // dock_xerrhandler before the former handler is put back.
    XSync(display, False);
    XSetErrorHandler(previousErrorHandler);
    previousErrorHandler = nullptr;
    return dockError == Success;
}

// The owner of the screen's system-tray selection, None while there is no tray.
Window findTrayManager(Display* display) {
    char selectionName[32];
    // For screen 0 this is "_NET_SYSTEM_TRAY_S0"; the buffer holds the prefix with any screen
    // number an int can give.
    std::snprintf(selectionName, sizeof selectionName, "_NET_SYSTEM_TRAY_S%d", DefaultScreen(display));
    const Atom selection = XInternAtom(display, selectionName, False);
    // With the server grabbed, the owner cannot change between being read and having structure
    // events selected on its window.
    XGrabServer(display);
    const Window manager = XGetSelectionOwner(display, selection);
    if (manager != None)
        XSelectInput(display, manager, StructureNotifyMask);
    XUngrabServer(display);
    XFlush(display);
    return manager;
}

// Both properties hold the single 32-bit value 0.
void setKdeDockProperties(Display* display, Window window) {
    const long value = 0;
    const Atom kwmDock = XInternAtom(display, "KWM_DOCKWINDOW", False);
    XChangeProperty(display, window, kwmDock, kwmDock, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    const Atom kdeTrayFor = XInternAtom(display, "_KDE_NET_WM_SYSTEM_TRAY_WINDOW_FOR", False);
    XChangeProperty(display, window, kdeTrayFor, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

} // namespace

TrayIconFreeDesktop::TrayIconFreeDesktop(tvcTrayIcon* iconObject, const QPixmap& pixmap)
    : TrayIconPrivate(iconObject, 24) {
    TVC_TRACE_METHOD();
    // The toolkit hands a window no reparenting events of its own; they are watched for here.
    QCoreApplication::instance()->installNativeEventFilter(this);
    Display* display = tvcX11Display();
    Window manager = None;
    for (;;) {
        // Set again on every try, with the dock window itself as its icon window.
        setDockHints(winId());
        if (display != nullptr)
            manager = findTrayManager(display);
        if (manager != None)
            break;
        // With lastFailedTry 11 the process ends on the 12th failed try, after 11 one-second
        // waits; the message reports that try as 12.
        if (failedTryCount == lastFailedTry) {
            CTrace::Error("No system tray found after %d tries", failedTryCount + 1);
            // _Exit skips flushing stdio, so the buffers are flushed by hand first.
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(-1);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ++failedTryCount;
    }
    const Window dock = static_cast<Window>(winId());
    // The dock window's id goes in the request's first data slot.
    sendTrayOpcode(display, manager, SYSTEM_TRAY_REQUEST_DOCK, static_cast<long>(dock), 0, 0);
    setKdeDockProperties(display, dock);
    XFlush(display);
    setDockPixmap(pixmap);
}

TrayIconFreeDesktop::~TrayIconFreeDesktop() {
    TVC_TRACE_METHOD();
    // Removed so the application stops passing native events to an object being destroyed.
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

int TrayIconFreeDesktop::failedTries() {
    return failedTryCount;
}

bool TrayIconFreeDesktop::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events that a client sent; a reparenting comes from the server.
    if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY &&
        static_cast<const xcb_reparent_notify_event_t*>(message)->window == static_cast<xcb_window_t>(winId()))
        // Shown once the toolkit has taken in the reparenting itself.
        QMetaObject::invokeMethod(
            this, [this] { show(); }, Qt::QueuedConnection);
    // Never consumes the event, so the toolkit still handles the reparenting itself.
    return false;
}
