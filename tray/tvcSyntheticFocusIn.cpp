#include "tvcSyntheticFocusIn.h"

#include "tvcX11Display.h"

#include <QWidget>

// Xlib last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>

void tvcSyntheticFocusIn(QWidget* target) {
    Display* display = tvcX11Display();
    if (display == nullptr || target == nullptr)
        return;
    XEvent event{};
    event.xfocus.type = FocusIn;
    event.xfocus.display = display;
    event.xfocus.window = static_cast<Window>(target->winId());
    event.xfocus.mode = NotifyNormal;
    event.xfocus.detail = NotifyAncestor;
    // Sent through the server to the window itself, so the toolkit takes it in
    // through its ordinary event handling.
    XSendEvent(display, event.xfocus.window, False, FocusChangeMask, &event);
    XFlush(display);
}
