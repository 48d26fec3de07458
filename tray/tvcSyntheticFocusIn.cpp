#include "tvcSyntheticFocusIn.h"

#include "tvcX11Display.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

// Xlib last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>

namespace {

void sendFocusIn(Display* display, QWidget* target) {
    XEvent event{};
    event.xfocus.type = FocusIn;
    event.xfocus.display = display;
    event.xfocus.window = static_cast<Window>(target->winId());
    event.xfocus.mode = NotifyNormal;
    event.xfocus.detail = NotifyAncestor;
    // Sent through the server to the window itself, so the toolkit takes it in
    // through its ordinary event handling.
    XSendEvent(display, event.xfocus.window, False, FocusChangeMask, &event);
}

bool isShownWindowOtherThan(Window window, const QWidget* target) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget* shown) {
        return shown != target && shown->isVisible() && static_cast<Window>(shown->internalWinId()) == window;
    });
}

} // namespace

void tvcSyntheticFocusIn(QWidget* target) {
    Display* display = tvcX11Display();
    if (display == nullptr || target == nullptr)
        return;
    sendFocusIn(display, target);
    XFlush(display);
}

void tvcSyntheticFocusInUnlessHeld(QWidget* target) {
    Display* display = tvcX11Display();
    if (display == nullptr || target == nullptr)
        return;
    const QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active != target && active->isVisible())
        return;
    // The server waits while the focus is read and the event sent: a window manager that gives
    // one of the windows the keyboard just then does it before the reading, or after the event,
    // whose effect its own focus-in then undoes.
    XGrabServer(display);
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (!isShownWindowOtherThan(focus, target))
        sendFocusIn(display, target);
    XUngrabServer(display);
    XFlush(display);
}
