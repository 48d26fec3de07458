#include "cmbUserName.h"

#include "tvcConventions.h"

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
