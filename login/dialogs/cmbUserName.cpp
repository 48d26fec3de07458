#include "cmbUserName.h"

#include "tvcConventions.h"

cmbUserName::cmbUserName(QWidget* parent, const char* name) : QComboBox(parent) {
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
    emit losingFocus();
    QComboBox::focusOutEvent(event);
}

void cmbUserName::focusInEvent(QFocusEvent* event) {
    TVC_TRACE_METHOD();
    QComboBox::focusInEvent(event);
}

void cmbUserName::test() {
    TVC_TRACE_METHOD();
}
