#pragma once

#include "frmConnections.h"
#include "guiExceptionProcessor.h"
#include "tvcConventions.h"

class ConnectionsView;

// The base of every dialog that lists the workstation's tree logins and server
// connections and does one thing with the row the user picks. It refills the
// list each time it is shown and on Refresh, keeps the action button enabled
// only while a row is selected, and runs the action under the wait cursor.
// What the action is, and whether trees, connections or both are listed, is
// up to the subclass.
class frmConnectionsImpl : public frmConnections, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    frmConnectionsImpl();
    ~frmConnectionsImpl() override;

    void setInfoText(const QString& text);
    void setActionButtonText(const QString& text);
    void hideActionButton();
    void showSetPrimaryButton();
    void hideSetPrimaryButton();

    // Take effect at the next refill.
    void setShowConnections(bool show);
    bool isShowConnections() const;
    void setShowTrees(bool show);
    bool isShowTrees() const;

    // Lists the trees (when asked) above the connections (when asked). What
    // the engine throws passes on; the list keeps what was added before.
    void reinitGUIConnectionsList();

    // Showing refills the list first; a failure is shown and the dialog opens with what was listed.
    void setVisible(bool visible) override;

    ConnectionsView* connectionsView() const;

public slots:
    void TarvexConnections_SelectionChanged() override;
    void onActionButton_Pressed() override;
    void pushButton_Primary_clicked() override;
    void onRefresh() override;

protected:
    // Acts on the selected record, which may be null, a tree or a connection.
    // Called only from the action button, under the wait cursor; a
    // bcpException it throws is shown in the error dialog.
    virtual void onAction();

private:
    bool m_showConnections = true;
    bool m_showTrees = false;
};
