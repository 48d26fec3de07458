#include "frmConfirmationVOSAImpl.h"

#include "tvcConventions.h"

frmConfirmationVOSAImpl::frmConfirmationVOSAImpl(QWidget* parent)
    : frmConfirmationVOSA(parent, nullptr, false, Qt::Dialog), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    // The layout keeps the box at its size hint: the user cannot resize it,
    // and it still grows with the longer texts the map dialog sets.
    adjustSize();
}

frmConfirmationVOSAImpl::~frmConfirmationVOSAImpl() {
    TVC_TRACE_METHOD();
}

void frmConfirmationVOSAImpl::onPushButton_OK_Cancel() {
    TVC_TRACE_METHOD();
    close();
}
