/*
 * Gives the logout question its behaviour. Each showing swaps in the banner for the current
 * language, and Cancel only hides the dialog. Logout goes from the GUI login engine set at
 * construction to its kernel login engine, which logs out all connections while a wait cursor is
 * shown.
 */
#include "frmLogoutImpl.h"

#include "getLanguageBanner.h"
#include "guiLoginEngine.h"
#include "krnLoginEngine.h"
#include "ui_frmLogout.h"
#include "vkOverrideCursor.h"

frmLogoutImpl::frmLogoutImpl(guiLoginEngine* engine) : frmLogout(nullptr), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    setguiLoginEngine(engine);
}

frmLogoutImpl::~frmLogoutImpl() {
    TVC_TRACE_METHOD();
}

void frmLogoutImpl::setVisible(bool visible) {
    TVC_TRACE_METHOD();
    // The banner is set before the base shows the dialog, so the first paint already carries it.
    if (visible)
        ui->tvc_logo->setPixmap(getLanguageBanner());
    frmLogout::setVisible(visible);
}

void frmLogoutImpl::onCancel() {
    TVC_TRACE_METHOD();
    hide();
}

void frmLogoutImpl::onLogout() {
    TVC_TRACE_METHOD();
    Guarded([&] {
        // Unwinding pops the wait cursor before the error dialog comes up.
        vkOverrideCursor wait(Qt::WaitCursor);
        getguiLoginEngine()->getkrnLoginEngine()->logoutAllConnections();
        // Reached only when the logout returned, so a failure skips the hide.
        hide();
    });
}
