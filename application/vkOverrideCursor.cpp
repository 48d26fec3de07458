#include "vkOverrideCursor.h"

#include <QApplication>
#include <QCursor>

vkOverrideCursor::vkOverrideCursor(Qt::CursorShape shape) {
    // Without an application there is no cursor to change (engines run in tests without one).
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QApplication::setOverrideCursor(QCursor(shape));
    m_pushed = true;
}

vkOverrideCursor::~vkOverrideCursor() {
    if (m_pushed && QCoreApplication::instance() != nullptr)
        QApplication::restoreOverrideCursor();
}
