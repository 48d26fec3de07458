/*
 * Detach dialog that lists tree logins and, by the base's default, server connections. On the
 * action button it logs out of the selected tree or connection through the holder's login engine
 * and then refills the list. Errors other than the user's refusal go to the exception processor.
 */
#include "frmAllConnections.h"

#include "ConnectionsView.h"
#include "absConnection.h"
#include "absTree.h"
#include "guiLoginEngine.h"
#include "krnLoginEngine.h"
#include "tvcTr.h"

#include <typeinfo>

frmAllConnections::frmAllConnections(guiLoginEngine* engine) : guiLoginEngineHolder(engine) {
    TVC_TRACE_METHOD();
    setInfoText(tvcTr("You are attached to the following:"));
    setActionButtonText(tvcTr("Detach"));
    setShowTrees(true);
}

frmAllConnections::~frmAllConnections() {
    TVC_TRACE_METHOD();
}

void frmAllConnections::onAction() {
    TVC_TRACE_METHOD();
    try {
        const absConnectionObject* record = connectionsView()->getSelectedConnection();
        if (record == nullptr)
            return;
        krnLoginEngine* engine = getguiLoginEngine()->getkrnLoginEngine();
        // typeid compares exact dynamic types, so a record of any other type matches neither
        // branch and nothing is logged out, though the list is still refilled.
        if (typeid(*record) == typeid(absConnection)) {
            const absConnection connection = static_cast<const absConnection&>(*record);
            engine->doLogoutOperation(connection);
        } else if (typeid(*record) == typeid(absTree)) {
            const absTree tree = static_cast<const absTree&>(*record);
            engine->doLogoutOperation(tree, true);
        }
        // Reached only when the logout returned; an exception skips the refill, so the old rows
        // stay listed.
        reinitGUIConnectionsList();
    } catch (const krnLoginEngine::Exception& e) {
        // The user said no to the engine's question: nothing changed, nothing to tell.
        if (e.getCode() != krnLoginEngine::UserDeclined)
            ProcessException(e);
    } catch (const bcpException& e) {
        ProcessException(e);
    }
}
