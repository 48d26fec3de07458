#include "tvcTrayIcon.h"

#include "tvcSyntheticFocusIn.h"
#include "tvcX11Display.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

// Xlib last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

tvcTrayIcon::TrayIconPrivate::TrayIconPrivate(tvcTrayIcon* iconObject, int size)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint), m_pIconObject(iconObject),
      m_Size(size) {
    TVC_TRACE_METHOD();
    setObjectName(QStringLiteral("tvcdock"));
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(size, size);
    setMaximumSize(size, size);
    resize(size, size);
    // The tray's own background shows wherever the toolkit has not painted yet.
    if (Display* display = tvcX11Display()) {
        XSetWindowBackgroundPixmap(display, static_cast<Window>(winId()), ParentRelative);
        XFlush(display);
    }
}

tvcTrayIcon::TrayIconPrivate::~TrayIconPrivate() {
    TVC_TRACE_METHOD();
}

void tvcTrayIcon::TrayIconPrivate::mousePressEvent(QMouseEvent* event) {
    QApplication::sendEvent(m_pIconObject, event);
}

void tvcTrayIcon::TrayIconPrivate::mouseReleaseEvent(QMouseEvent* event) {
    QApplication::sendEvent(m_pIconObject, event);
}

void tvcTrayIcon::TrayIconPrivate::mouseDoubleClickEvent(QMouseEvent* event) {
    QApplication::sendEvent(m_pIconObject, event);
}

void tvcTrayIcon::TrayIconPrivate::mouseMoveEvent(QMouseEvent* event) {
    QApplication::sendEvent(m_pIconObject, event);
}

void tvcTrayIcon::TrayIconPrivate::enterEvent(QEnterEvent* event) {
    // Some trays pass no focus to their icons; the menu needs the application
    // to believe it has it. Not while another of its windows holds the
    // keyboard: the keys would come to this window, which has no use for them.
    tvcSyntheticFocusInUnlessHeld(this);
    QWidget::enterEvent(event);
}

QPoint tvcTrayIcon::TrayIconPrivate::pixmapPosition() const {
    return QPoint((width() - m_Pixmap.width()) / 2, (height() - m_Pixmap.height()) / 2);
}

bool tvcTrayIcon::TrayIconPrivate::containsScreenPoint(const QPoint& point) const {
    // Inside the tray the window is a child of the tray's window, which the toolkit does not
    // follow: only the X server knows where it is on the screen.
    Display* display = tvcX11Display();
    if (display == nullptr)
        return rect().contains(mapFromGlobal(point));
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, DefaultRootWindow(display), static_cast<Window>(winId()), point.x(), point.y(),
                               &x, &y, &child))
        return false;
    return rect().contains(x, y);
}

void tvcTrayIcon::TrayIconPrivate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(pixmapPosition(), m_Pixmap);
}

void tvcTrayIcon::TrayIconPrivate::closeEvent(QCloseEvent* event) {
    m_pIconObject->notifyClosed();
    event->accept();
}

void tvcTrayIcon::TrayIconPrivate::setDockPixmap(const QPixmap& pixmap) {
    TVC_TRACE_METHOD();
    m_Pixmap = pixmap;
    setWindowIcon(QIcon(pixmap));
    update();
}

void tvcTrayIcon::TrayIconPrivate::setDockHints(WId iconWindow) {
    TVC_TRACE_METHOD();
    Display* display = tvcX11Display();
    if (display == nullptr)
        return;
    const Window window = static_cast<Window>(winId());

    char name[] = "tvcdock";
    XClassHint classHint;
    classHint.res_name = name;
    classHint.res_class = name;
    XSetClassHint(display, window, &classHint);

    XWMHints* read = XGetWMHints(display, window);
    XWMHints hints{};
    if (read != nullptr)
        hints = *read;
    hints.flags = StateHint | IconWindowHint | WindowGroupHint;
    hints.window_group = window;
    hints.initial_state = WithdrawnState;
    hints.icon_window = static_cast<Window>(iconWindow);
    hints.icon_x = 0;
    hints.icon_y = 0;
    XSetWMHints(display, window, &hints);
    if (read != nullptr)
        XFree(read);
}
