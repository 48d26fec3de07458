#include "cmbUserName.h"

#include "tvcConventions.h"

#include <QApplication>

namespace {

// The user left the box for another widget of the same window, which is shown and active.
// The focus also goes when the window hides, when another window takes the activation and
// when the box opens its own list: none of those is the user moving on from the name.
bool focusMovedWithinTheWindow(const QWidget& box) {
    const QWidget* window = box.window();
    const QWidget* next = QApplication::focusWidget();
    return window->isVisible() && window->isActiveWindow() && next != nullptr && next != &box &&
           next->window() == window;
}

} // namespace

cmbUserName::cmbUserName(QWidget* parent, const char* name) : tvcNameComboBox(parent) {
    TVC_TRACE_METHOD();
    if (name)
        setObjectName(QString::fromUtf8(name));
    setEditable(true);
    connect(this, &cmbUserName::losingFocus, this, &cmbUserName::test);
}

cmbUserName::~cmbUserName() {
    TVC_TRACE_METHOD();
}

void cmbUserName::focusOutEvent(QFocusEvent* event) {
    TVC_TRACE_METHOD();
    if (focusMovedWithinTheWindow(*this))
        emit losingFocus();
    tvcNameComboBox::focusOutEvent(event);
}

void cmbUserName::focusInEvent(QFocusEvent* event) {
    TVC_TRACE_METHOD();
    tvcNameComboBox::focusInEvent(event);
}

void cmbUserName::test() {
    TVC_TRACE_METHOD();
}
