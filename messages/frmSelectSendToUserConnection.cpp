/*
 * Reuses the connections window as a chooser for messages to users. It is trimmed to a Select
 * button, without trees or the set-primary button, and on Select it passes a copy of the chosen
 * plain connection to the engine's send-to-user form.
 */
#include "frmSelectSendToUserConnection.h"

#include "ConnectionsView.h"
#include "guiMessangerEngine.h"
#include "tvcTr.h"

frmSelectSendToUserConnection::frmSelectSendToUserConnection(guiMessangerEngine* engine)
    : frmConnectionsImpl(), guiMessangerEngineHolder(engine) {
    CTrace::Debug("Create Instance of frmSelectSendToUserConnection");
    setInfoText(tvcTr("Select a server to see a list of users and groups on that server. Use that list to specify "
                      "the recipient of the message."));
    setActionButtonText(tvcTr("Select"));
    setWindowTitle(tvcTr("Tarvex Send Message"));
    hideSetPrimaryButton();
    setShowTrees(false);
}

frmSelectSendToUserConnection::~frmSelectSendToUserConnection() {
    CTrace::Debug("Destroy Instance of frmSelectSendToUserConnection");
}

void frmSelectSendToUserConnection::onAction() {
    CTrace::Debug("frmSelectSendToUserConnection::onAction()");
    const auto* connection = dynamic_cast<const absConnection*>(connectionsView()->getSelectedConnection());
    // Tree logins are not listed here; a row of another kind is no connection to send over.
    if (connection == nullptr || typeid(*connection) != typeid(absConnection))
        return;
    const absConnection chosen(*connection);
    hide();
    // Besides the connection, the engine gets an empty user name and connection number -1 from
    // this chooser.
    getguiMessangerEngine()->ShowSendToUserForm(chosen, std::string(), -1);
}
