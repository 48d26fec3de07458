/*
 * Connection picker for mounting. It lists only server connections and hides Set Primary. On
 * Select it hides itself and emits the selected connection.
 */
#include "frmSelectMountConnection.h"

#include "ConnectionsView.h"
#include "absConnection.h"
#include "tvcTr.h"

#include <typeinfo>

frmSelectMountConnection::frmSelectMountConnection() {
    TVC_TRACE_METHOD();
    setInfoText(tvcTr("If you want perform mount operation.\nYou should select connection from list\nand press "
                      "Select button."));
    setActionButtonText(tvcTr("Select"));
    hideSetPrimaryButton();
    setShowTrees(false);
}

frmSelectMountConnection::~frmSelectMountConnection() {
    TVC_TRACE_METHOD();
}

void frmSelectMountConnection::onAction() {
    TVC_TRACE_METHOD();
    const absConnectionObject* record = connectionsView()->getSelectedConnection();
    // A tree row, another record type or no selection does nothing, and the dialog stays open.
    if (record == nullptr || typeid(*record) != typeid(absConnection))
        return;
    // Hidden before the signal, so a receiver already finds this dialog hidden.
    hide();
    emit onConnectionSelected(static_cast<const absConnection&>(*record));
}
