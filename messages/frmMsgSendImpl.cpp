// Drives the send-message dialog. Showing it, flipping groups mode or toggling the users-only box
// reloads the recipient list through the kernel engine, and the selection enables Send. Send or a
// double click turns rows into recipient objects, drops repeated connection numbers, composes the
// header line and hands recipients and results to the GUI engine's result display. Each load
// clears the list first, and a load failure leaves it empty. Every engine call uses the connection
// last given to setConnection.
#define TVC_REVISION "$Revision: 2181 $"
#include "frmMsgSendImpl.h"

#include "QDS.h"
#include "guiMessangerEngine.h"
#include "krnMessangerEngine.h"
#include "lvRecepientItem.h"
#include "tvcMessagePictures.h"
#include "tvcMessageText.h"
#include "tvcNetworkPictures.h"
#include "tvcTr.h"
#include "ui_frmMsgSend.h"
#include "vkMessageBox.h"
#include "vkOverrideCursor.h"

#include <set>

frmMsgSendImpl::frmMsgSendImpl(guiMessangerEngine* engine)
    : frmMsgSend(nullptr, nullptr, false, {}), guiMessangerEngineHolder(engine), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    m_GroupPixmap = tvcMessagePictures::group();
    m_UserPixmap = tvcMessagePictures::user();
    ui->ListView_Recipients->setColumnWidth(lvRecepientItem::NameColumn, 200);
    ui->ListView_Recipients->setAllColumnsShowFocus(true);
    // The list starts empty, so the next call disables Send until a showing loads rows.
    clearGUIRecipientsList();
    OnSelectionChanged();
}

frmMsgSendImpl::~frmMsgSendImpl() {
    TVC_TRACE_METHOD();
}

QTreeWidget* frmMsgSendImpl::recipientList() const {
    return ui->ListView_Recipients;
}

void frmMsgSendImpl::setConnection(absConnection& connection) {
    TVC_TRACE_METHOD();
    absValueConnectionHolder::setConnection(connection);
    std::string user = connection.getUser();
    try {
        QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
        context.setTree(connection.getTree());
        context.addFlags(4);
        user = context.AbbreviateName(connection.getUser());
    } catch (const bcpException&) {
        // The name as the connection holds it is still a true label.
        user = connection.getUser();
    }
    // The label reads server, slash, user; for example server FS1 and user ADMIN give FS1/ADMIN.
    ui->TextLabel_Connection->setText(QString::fromStdString(connection.getServer()) + QLatin1Char('/') +
                                      QString::fromStdString(user));
}

void frmMsgSendImpl::setVisible(bool visible) {
    if (visible) {
        // Reloading before the base shows the window makes each showing reflect who is logged in
        // at that moment.
        ReinitGUIRecipientsList();
        QTreeWidget* list = ui->ListView_Recipients;
        // Ascending the first time; afterwards in the order the user last chose with the header.
        const Qt::SortOrder order =
            list->isSortingEnabled() ? list->header()->sortIndicatorOrder() : Qt::AscendingOrder;
        // Sorting is enabled only after isSortingEnabled was read, which is what tells the first
        // showing from later ones.
        list->setSortingEnabled(true);
        list->sortByColumn(lvRecepientItem::NameColumn, order);
    }
    // Hiding skips the reload and just passes on.
    frmMsgSend::setVisible(visible);
}

void frmMsgSendImpl::ReinitGUIRecipientsList() {
    TVC_TRACE_METHOD();
    // The wait cursor is held by this local object for the whole reload, including the server
    // round trip.
    vkOverrideCursor wait(Qt::WaitCursor);
    // Groups mode takes precedence; m_bAllObjects only chooses between the two object lists.
    if (m_bGroupsMode)
        LoadGroupsList();
    else if (m_bAllObjects)
        LoadAllList();
    else
        LoadUsersList();
    // The reload replaced every row and so the selection, so Send is evaluated again.
    OnSelectionChanged();
}

void frmMsgSendImpl::loadObjects(bool usersOnly) {
    // Old rows go first, so a repeated load never appends to a previous one.
    clearGUIRecipientsList();
    try {
        krnMessangerEngine* engine = getguiMessangerEngine()->getkrnMessangerEngine();
        // Read once per load and compared with each object's connection number to mark this
        // workstation's own login.
        const int own = engine->getMyConnectionNumber(getConnection());
        for (const absUser& object : engine->getOnlineObjects(getConnection(), usersOnly)) {
            auto* row = new lvRecepientItem(ui->ListView_Recipients, object); // the list owns the row
            row->setIcon(lvRecepientItem::NameColumn, QIcon(m_UserPixmap));
            // Only rows whose number equals own get the mark; with own 12, only the row of
            // connection 12 is marked.
            row->setOwnConnectionMark(object.getConnectionNumber() == own);
        }
    } catch (const bcpException& e) {
        // Rows added before the failure are dropped, so the list never shows a partial load.
        clearGUIRecipientsList();
        ProcessException(e);
    }
}

void frmMsgSendImpl::LoadAllList() {
    TVC_TRACE_METHOD();
    loadObjects(false);
}

void frmMsgSendImpl::LoadUsersList() {
    TVC_TRACE_METHOD();
    loadObjects(true);
}

void frmMsgSendImpl::LoadGroupsList() {
    TVC_TRACE_METHOD();
    clearGUIRecipientsList();
    try {
        krnMessangerEngine* engine = getguiMessangerEngine()->getkrnMessangerEngine();
        for (const absObject& group : engine->getUserGroupsObjects(getConnection())) {
            auto* row = new lvRecepientItem(ui->ListView_Recipients, group); // the list owns the row
            row->setIcon(lvRecepientItem::NameColumn, QIcon(m_GroupPixmap));
        }
    } catch (const bcpException& e) {
        // As in loadObjects, a failure partway through leaves the list empty.
        clearGUIRecipientsList();
        ProcessException(e);
    }
}

void frmMsgSendImpl::clearGUIRecipientsList() {
    ui->ListView_Recipients->clear();
}

void frmMsgSendImpl::setGroupsMode(bool groups) {
    // The caption names the mode a click switches to, and it is set even when the mode is
    // unchanged, so the first call also fixes the text.
    ui->PushButton_Sweetch->setText(groups ? tvcTr("Show &Users") : tvcTr("Show &Groups"));
    // An unchanged mode costs no server round trip.
    if (groups == m_bGroupsMode)
        return;
    m_bGroupsMode = groups;
    ReinitGUIRecipientsList();
}

void frmMsgSendImpl::setAllObjects(bool all) {
    // An unchanged setting causes no reload.
    if (all == m_bAllObjects)
        return;
    m_bAllObjects = all;
    ReinitGUIRecipientsList();
}

void frmMsgSendImpl::Sweetch_Clicked() {
    setGroupsMode(!m_bGroupsMode);
}

void frmMsgSendImpl::CheckBox_ShowUsers_StateChanged(int state) {
    // Qt::Unchecked is 0, so an unchecked box shows every logged-in object and any other state
    // shows users only.
    setAllObjects(state == 0);
}

void frmMsgSendImpl::OnSelectionChanged() {
    // Send stays enabled only while at least one row is selected.
    ui->PushButton_Send->setEnabled(!ui->ListView_Recipients->selectedItems().isEmpty());
}

std::list<absObject> frmMsgSendImpl::getItemRecipients(QTreeWidgetItem* aItem) {
    TVC_TRACE_METHOD();
    // A row that is not an lvRecepientItem raises an assertion exception.
    auto* row = dynamic_cast<lvRecepientItem*>(aItem);
    if (row == nullptr)
        TVC_THROW("Assertion: aItem != __null", bcpException::AssertionCode);
    // Outside groups mode, the row's own object is the single recipient.
    if (!m_bGroupsMode)
        return {row->getObject()};
    CTrace::Debug("<frmMsgSendImpl> Scan Group [%s]", row->getObject().getObjectName().c_str());
    // In groups mode the row stands for a group, and the engine resolves its name into member
    // objects.
    return getguiMessangerEngine()->getkrnMessangerEngine()->getUsersFromGroup(getConnection(),
                                                                               row->getObject().getObjectName());
}

std::list<absObject> frmMsgSendImpl::getRecepients() {
    TVC_TRACE_METHOD();
    std::list<absObject> recipients;
    QTreeWidget* list = ui->ListView_Recipients;
    try {
        // Top-level rows are walked in their current sorted order, so recipients come out in
        // display order.
        for (int index = 0; index < list->topLevelItemCount(); ++index) {
            QTreeWidgetItem* row = list->topLevelItem(index);
            // splice moves a row's recipients onto the end without copying them.
            if (row->isSelected())
                recipients.splice(recipients.end(), getItemRecipients(row));
        }
    } catch (const bcpException& e) {
        // The message still goes to those found before the failing row.
        ProcessException(e);
    }
    return recipients;
}

void frmMsgSendImpl::showMessageError(const char* text) {
    vkMessageBox::inform(this, QMessageBox::Critical, tvcTr("Tarvex Message Error:"), tvcTr(text));
}

void frmMsgSendImpl::ProcessMessages() {
    TVC_TRACE_METHOD();
    // The empty-text check comes first, so no group is resolved on the server for a message that
    // cannot go out.
    Guarded([this] {
        if (ui->LineEdit_Message->text().isEmpty()) {
            showMessageError(N_("You must enter message text before sending a message."));
            return;
        }
        std::list<absObject> recipients = getRecepients();
        SendMessageTo(recipients);
    });
}

void frmMsgSendImpl::Send_Clicked() {
    ProcessMessages();
}

void frmMsgSendImpl::OnDoubleClicked(QTreeWidgetItem* item) {
    TVC_TRACE_METHOD();
    Guarded([this, item] {
        if (ui->LineEdit_Message->text().isEmpty()) {
            showMessageError(N_("You must enter message text before sending a message."));
            return;
        }
        // A double click sends only to that row, whatever else is selected.
        std::list<absObject> recipients = getItemRecipients(item);
        SendMessageTo(recipients);
    });
}

void frmMsgSendImpl::SendMessageTo(std::list<absObject>& recipients) {
    TVC_TRACE_METHOD();
    // An empty list, for example when group lookups returned no one, shows an error instead of
    // sending.
    if (recipients.empty()) {
        showMessageError(N_("No users were selected."));
        return;
    }
    // A connection reached twice (two selected groups with a common member) gets the message once;
    // the recipients stay paired with the results.
    std::set<int> seen;
    for (auto it = recipients.begin(); it != recipients.end();)
        it = seen.insert(it->getConnectionNumber()).second ? std::next(it) : recipients.erase(it);
    std::list<int> numbers;
    for (const absObject& recipient : recipients) {
        CTrace::Debug("Send message to: User[%s] Connection[%d]", recipient.getObjectName().c_str(),
                      recipient.getConnectionNumber());
        numbers.push_back(recipient.getConnectionNumber());
    }
    krnMessangerEngine* engine = getguiMessangerEngine()->getkrnMessangerEngine();
    const int own = engine->getMyConnectionNumber(getConnection());
    // The header carries the sender's user name and own connection number, for example From:
    // ADMIN[12] hello.
    const std::string message =
        tvcMessageText::format(MessageBufferSize, "From: %s[%d] %s", getConnection().getUser().c_str(), own,
                               ui->LineEdit_Message->text().toUtf8().constData());
    std::list<BCP::bcpMessanger2::SEND_RESULT> results =
        engine->SendBroadcastMessage(getConnection(), message, numbers);
    // Both lists go along so the result display can pair each recipient with its result by
    // position.
    getguiMessangerEngine()->ShowSendResult(recipients, results);
}

bool frmMsgSendImpl::selectRecipient(const std::string& user, int connectionNumber) {
    QTreeWidget* list = ui->ListView_Recipients;
    // Cleared first, so a miss leaves nothing selected.
    list->clearSelection();
    const QString name = QString::fromStdString(user);
    for (int index = 0; index < list->topLevelItemCount(); ++index) {
        auto* row = dynamic_cast<lvRecepientItem*>(list->topLevelItem(index));
        // Both the number and the name must match; the same name on another connection does not
        // count, and rows of other types are skipped.
        if (row == nullptr || row->getObject().getConnectionNumber() != connectionNumber ||
            QString::fromStdString(row->getObject().getObjectName()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        CTrace::Debug("Found item : [%s<%s>]", row->text(0).toUtf8().constData(), row->text(1).toUtf8().constData());
        row->setSelected(true);
        // The row is also made current, so the view's focus row is the one found.
        list->setCurrentItem(row);
        // The search stops at the first match.
        return true;
    }
    return false;
}
