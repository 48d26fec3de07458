/*
 * Tree picker for the password change. It lists only tree logins. On Select it passes the chosen
 * tree to the login engine's change-password form, shows that form and hides itself.
 */
#include "frmSelectTreeToChangePassword.h"

#include "ConnectionsView.h"
#include "absTree.h"
#include "frmChangePassImpl.h"
#include "guiLoginEngine.h"
#include "tvcTr.h"

#include <typeinfo>

frmSelectTreeToChangePassword::frmSelectTreeToChangePassword(guiLoginEngine* engine) : guiLoginEngineHolder(engine) {
    TVC_TRACE_METHOD();
    setWindowTitle(tvcTr("Tarvex Tree Connections"));
    setInfoText(tvcTr("You are attached to the following:"));
    setActionButtonText(tvcTr("Select"));
    setShowTrees(true);
    setShowConnections(false);
}

frmSelectTreeToChangePassword::~frmSelectTreeToChangePassword() {
    TVC_TRACE_METHOD();
}

void frmSelectTreeToChangePassword::onAction() {
    TVC_TRACE_METHOD();
    // Failures are handled here, so the Guarded that the base wraps around onAction never sees
    // them.
    Guarded([&] {
        const absConnectionObject* record = connectionsView()->getSelectedConnection();
        if (record == nullptr)
            return;
        // A record that is not a tree skips the form but still hides the dialog; only an empty
        // selection keeps it open.
        if (typeid(*record) == typeid(absTree)) {
            guiLoginEngine* engine = getguiLoginEngine();
            engine->getfrmChangePassImpl()->setTree(static_cast<const absTree&>(*record));
            engine->showChangePassForm();
        }
        hide();
    });
}
