#pragma once

#include "absObject.h"
#include "absValueConnectionHolder.h"
#include "frmMsgSend.h"
#include "guiExceptionProcessor.h"
#include "guiMessangerEngineHolder.h"
#include "tvcConventions.h"

#include <QPixmap>

#include <cstddef>
#include <list>
#include <string>

class QTreeWidget;

// Sends one line of text to users, or to the members of groups, logged in on
// the server of one connection. The list shows every logged-in object, user
// objects only, or the server's groups; every showing reloads it from the
// server. The message goes out as "From: <user>[<own connection>] <text>" in
// UTF-8, and the per-recipient results go to the send-result dialog.
class frmMsgSendImpl : public frmMsgSend,
                       public guiMessangerEngineHolder,
                       public absValueConnectionHolder,
                       public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    // The composed message and its terminating zero fit this many bytes.
    static constexpr std::size_t MessageBufferSize = 1024;

    explicit frmMsgSendImpl(guiMessangerEngine* engine);
    ~frmMsgSendImpl() override;

    // Sends over this connection from now on; the list follows at the next showing.
    void setConnection(absConnection& connection) override;
    // Showing reloads the list in the current mode and sorts it by name.
    void setVisible(bool visible) override;

    void ReinitGUIRecipientsList();
    void LoadUsersList();
    void LoadAllList();
    void LoadGroupsList();
    void clearGUIRecipientsList();

    void setGroupsMode(bool groups);
    bool isGroupsMode() const { return m_bGroupsMode; }
    void setAllObjects(bool all);
    bool isAllObjects() const { return m_bAllObjects; }

    // The recipients of every selected row, in list order.
    std::list<absObject> getRecepients();
    // The recipients of one row: the row's object, or a group's logged-in members.
    std::list<absObject> getItemRecipients(QTreeWidgetItem* aItem);
    // The Send action.
    void ProcessMessages();
    // Composes, sends and shows the results; what the engines throw passes on.
    void SendMessageTo(std::list<absObject>& recipients);

    // Selects the row of exactly that connection number when its name is the
    // user's (ignoring case); false, with nothing selected, when there is none.
    bool selectRecipient(const std::string& user, int connectionNumber);

    QTreeWidget* recipientList() const;

public slots:
    void CheckBox_ShowUsers_StateChanged(int state) override;
    void Send_Clicked() override;
    void Sweetch_Clicked() override;
    void OnDoubleClicked(QTreeWidgetItem* item) override;
    void OnSelectionChanged() override;

private:
    void loadObjects(bool usersOnly);
    void showMessageError(const char* text);

    bool m_bGroupsMode = false;
    bool m_bAllObjects = true;
    QPixmap m_UserPixmap;
    QPixmap m_GroupPixmap;
};
