/*
 * Reuses the connections window as a chooser for a console message target. It hides the
 * set-primary button and the trees and relabels the action Select. On Select it hands a copy of
 * the chosen plain connection to the engine's send-to-console form.
 */
#include "frmSelectSendToConsoleConnection.h"

#include "ConnectionsView.h"
#include "guiMessangerEngine.h"
#include "tvcTr.h"

frmSelectSendToConsoleConnection::frmSelectSendToConsoleConnection(guiMessangerEngine* engine)
    : frmConnectionsImpl(), guiMessangerEngineHolder(engine) {
    CTrace::Debug("Create Instance of frmSelectSendToConsoleConnection");
    setInfoText(tvcTr("You are attached to the following:"));
    setActionButtonText(tvcTr("Select"));
    setWindowTitle(tvcTr("Tarvex Send Message"));
    hideSetPrimaryButton();
    setShowTrees(false);
}

frmSelectSendToConsoleConnection::~frmSelectSendToConsoleConnection() {
    CTrace::Debug("Destroy Instance of frmSelectSendToConsoleConnection");
}

void frmSelectSendToConsoleConnection::onAction() {
    CTrace::Debug("frmSelectSendToConsoleConnection::onAction()");
    const auto* connection = dynamic_cast<const absConnection*>(connectionsView()->getSelectedConnection());
    // Tree logins are not listed here; a row of another kind is no connection to send to.
    if (connection == nullptr || typeid(*connection) != typeid(absConnection))
        return;
    // The connection is copied before the window hides, so the engine gets its own value.
    const absConnection chosen(*connection);
    hide();
    getguiMessangerEngine()->ShowSendToConsoleForm(chosen);
}
