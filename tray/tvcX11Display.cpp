/*
 * Asks Qt's X11 native interface for the Xlib display; null without an application or without X11.
 */
#include "tvcX11Display.h"

#include <QGuiApplication>

_XDisplay* tvcX11Display() {
    if (qGuiApp == nullptr)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->display();
}
