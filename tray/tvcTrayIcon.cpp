#include "tvcTrayIcon.h"

#include "TrayIconFreeDesktop.h"

#include <QMenu>
#include <QMouseEvent>

#include <chrono>
#include <thread>

tvcTrayIcon::tvcTrayIcon(const QPixmap& icon, const QString& tooltip, QMenu* popup, QObject* parent, const char* name)
    : QObject(parent), m_Icon(icon), m_ToolTip(tooltip) {
    TVC_TRACE_METHOD();
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setPopupMenu(popup);
}

tvcTrayIcon::tvcTrayIcon(QObject* parent, const char* name) : QObject(parent) {
    TVC_TRACE_METHOD();
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
}

tvcTrayIcon::~tvcTrayIcon() {
    TVC_TRACE_METHOD();
    hide();
}

void tvcTrayIcon::setPopupMenu(QMenu* popup) {
    if (m_pPopup != nullptr)
        m_pPopup->removeEventFilter(this);
    m_pPopup = popup;
    if (m_pPopup != nullptr)
        m_pPopup->installEventFilter(this);
}

bool tvcTrayIcon::eventFilter(QObject* watched, QEvent* event) {
    // A press on the icon while its menu is open closes the menu, and that is all it does.
    // Left to the menu, the press would choose the entry under it where the menu covers the
    // icon, and elsewhere the toolkit would hand it on to the icon once the menu had closed:
    // the icon would open the menu again under the pointer, and the release would choose
    // the entry there. The second press of a double click comes as a double-click event of
    // its own, and the menu takes that for a press as well, so it is closed just the same.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == m_pPopup && m_pDock && press &&
        m_pDock->containsScreenPoint(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())) {
        m_pPopup->setAttribute(Qt::WA_NoMouseReplay);
        m_pPopup->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void tvcTrayIcon::setIcon(const QPixmap& icon) {
    TVC_TRACE_METHOD();
    m_Icon = icon;
    if (m_pDock)
        m_pDock->setDockPixmap(icon);
}

void tvcTrayIcon::setToolTip(const QString& tooltip) {
    TVC_TRACE_METHOD();
    m_ToolTip = tooltip;
    applyToolTip();
}

void tvcTrayIcon::applyToolTip() {
    if (m_pDock)
        m_pDock->setToolTip(m_ToolTip); // an empty text removes it
}

void tvcTrayIcon::show() {
    TVC_TRACE_METHOD();
    if (m_pDock)
        return;
    // Not shown here: the dock window shows itself once the tray has taken it in.
    m_pDock = std::make_unique<TrayIconFreeDesktop>(this, m_Icon);
    applyToolTip();
}

void tvcTrayIcon::hide() {
    TVC_TRACE_METHOD();
    m_pDock.reset();
}

void tvcTrayIcon::notifyClosed() {
    TVC_TRACE_METHOD();
    emit closed();
}

bool tvcTrayIcon::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        mouseDoubleClickEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return true;
    default:
        return QObject::event(event);
    }
}

void tvcTrayIcon::mousePressEvent(QMouseEvent* event) {
    switch (event->button()) {
    case Qt::LeftButton:
    case Qt::RightButton:
        if (m_pPopup != nullptr)
            m_pPopup->popup(event->globalPosition().toPoint());
        break;
    case Qt::MiddleButton:
        emit clicked(event->globalPosition().toPoint(), Qt::MiddleButton);
        break;
    default:
        break;
    }
    event->ignore();
}

void tvcTrayIcon::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(event->globalPosition().toPoint());
    event->accept();
}

void tvcTrayIcon::mouseMoveEvent(QMouseEvent* event) {
    event->ignore();
}

void tvcTrayIcon::mouseReleaseEvent(QMouseEvent* event) {
    event->ignore();
}

bool WaitForTrayInterface(int milliseconds) {
    CTrace::Debug("WaitForTrayInterface %i ms", milliseconds);
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
}
