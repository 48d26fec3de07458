#define TVC_REVISION "$Revision: 2181 $"
#include "frmMsgPopupImpl.h"

#include "guiMessage.h"
#include "guiMessangerEngine.h"
#include "tvcCodePage.h"
#include "tvcMessagePictures.h"
#include "tvcMessageText.h"
#include "tvcNetworkPictures.h"
#include "ui_frmMsgPopup.h"
#include "vkSetButtonEnabled.h"

#include <QRegularExpression>

namespace {

// The start of the sender header that the send-message dialog writes, in the
// catalogue's words and in the English ones (the sender may use another language).
QStringList headerPrefixes() {
    QStringList prefixes;
    for (const std::string& format :
         {tvcMessageText::translatedFormat("From: %s[%d] %s"), std::string("From: %s[%d] %s")}) {
        const QString prefix = QString::fromStdString(format.substr(0, format.find("%s")));
        if (!prefixes.contains(prefix))
            prefixes << prefix;
    }
    return prefixes;
}

} // namespace

frmMsgPopupImpl::frmMsgPopupImpl(guiMessangerEngine* engine)
    : frmMsgPopup(nullptr, nullptr, false, {}), guiMessangerEngineHolder(engine), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    // The popup arrives without the keyboard and may never be given it; a cut message still
    // shows whole where the pointer rests, which the toolkit does only in the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    QTreeWidget* list = ui->ListView_Messages;
    list->setSortingEnabled(true);
    list->sortByColumn(guiMessage::TimeColumn, Qt::AscendingOrder);
    list->header()->setSectionResizeMode(guiMessage::TextColumn, QHeaderView::Interactive);
    list->setColumnWidth(guiMessage::TextColumn, 350);
    list->setAllColumnsShowFocus(true);

    m_ReadIcon = QIcon(tvcMessagePictures::readMessage());
    m_UnreadIcon = QIcon(tvcMessagePictures::unreadMessage());
    guiMessage::setMsgIcons(&m_ReadIcon, &m_UnreadIcon);

    updateText();
    updateNumber();
    ui->PushButton_Clear->setEnabled(false);
    ui->PushButton_Reply->setEnabled(false);

    ui->comboBox_Codepages->addItems(tvcCodePage::names());
    m_CodePage = tvcCodePage::defaultName();
    ui->comboBox_Codepages->setCurrentIndex(tvcCodePage::names().indexOf(m_CodePage));
}

frmMsgPopupImpl::~frmMsgPopupImpl() {
    TVC_TRACE_METHOD();
    // The rows go before the icons they point at.
    ui->ListView_Messages->clear();
}

QTreeWidget* frmMsgPopupImpl::messageList() const {
    return ui->ListView_Messages;
}

guiMessage* frmMsgPopupImpl::selectedMessage() const {
    const QList<QTreeWidgetItem*> selected = ui->ListView_Messages->selectedItems();
    return selected.isEmpty() ? nullptr : dynamic_cast<guiMessage*>(selected.first());
}

int frmMsgPopupImpl::addMsg(const QByteArray& text, const absConnection& connection) {
    TVC_TRACE_METHOD();
    QTreeWidget* list = ui->ListView_Messages;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        auto* message = dynamic_cast<guiMessage*>(list->topLevelItem(row));
        if (message == nullptr || !(message->getConnection() == connection) || message->getRawText() != text)
            continue;
        message->markUnread();
        return message->addRepeat();
    }
    new guiMessage(list, text, connection, m_CodePage); // the list owns the row
    for (int column = guiMessage::NumberColumn; column <= guiMessage::ServerColumn; ++column)
        list->resizeColumnToContents(column);
    updateNumber();
    return 1;
}

void frmMsgPopupImpl::updateText() {
    guiMessage* message = selectedMessage();
    if (message == nullptr) {
        ui->TextEdit_Full_Message->setPlainText(QString());
        return;
    }
    // Plain text: a message is whatever another user typed, never markup for this window.
    ui->TextEdit_Full_Message->setPlainText(message->fullText());
    message->markRead();
}

void frmMsgPopupImpl::onSelectionChanged() {
    const bool selected = selectedMessage() != nullptr;
    // Clear greys itself with the last message gone: the focus goes to the list, not on to
    // Clear All, whose next Return would clear a message that arrives meanwhile, unread.
    vkSetButtonEnabled(*ui->PushButton_Clear, selected, *ui->ListView_Messages);
    ui->PushButton_Reply->setEnabled(selected);
}

void frmMsgPopupImpl::updateNumber() {
    QTreeWidget* list = ui->ListView_Messages;
    guiMessage* message = selectedMessage();
    const int position = message == nullptr ? 0 : list->indexOfTopLevelItem(message) + 1;
    ui->LineEdit_Message_Number->setText(
        QString::fromStdString(tvcMessageText::format(128, "%i of %i", position, list->topLevelItemCount())));
}

void frmMsgPopupImpl::clearSelectedMsg() {
    QTreeWidget* list = ui->ListView_Messages;
    guiMessage* message = selectedMessage();
    if (message == nullptr)
        return;
    QTreeWidgetItem* next = list->itemBelow(message);
    delete message; // takes the row out of the list
    if (next == nullptr && list->topLevelItemCount() > 0)
        next = list->topLevelItem(list->topLevelItemCount() - 1);
    if (next != nullptr) {
        list->setCurrentItem(next);
        next->setSelected(true);
    }
}

void frmMsgPopupImpl::clearAll() {
    // The rows go before the number is set: emptying the list drops its selection
    // first, and the number that change writes would still count the rows.
    ui->ListView_Messages->clear();
    ui->LineEdit_Message_Number->setText(QString::fromStdString(tvcMessageText::translatedFormat("0 of 0")));
    ui->PushButton_Clear->setEnabled(false);
    ui->PushButton_Reply->setEnabled(false);
}

bool frmMsgPopupImpl::parseSender(const QString& text, std::string* user, int* connectionNumber) {
    for (const QString& prefix : headerPrefixes()) {
        // Anchored at the start: a name in brackets further on in the text is only text.
        const QRegularExpression header(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                        QStringLiteral("([^\\[\\]]+)\\[(\\d+)\\] "));
        const QRegularExpressionMatch match = header.match(text);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const int number = match.captured(2).toInt(&ok, 10);
        *user = match.captured(1).toStdString();
        *connectionNumber = ok ? number : 0;
        return true;
    }
    return false;
}

void frmMsgPopupImpl::replyOnMsg() {
    Guarded([this] {
        guiMessage* message = selectedMessage();
        if (message == nullptr)
            return;
        std::string user;
        int connectionNumber = 0;
        if (parseSender(message->getText(), &user, &connectionNumber)) {
            CTrace::Debug("<frmMsgPopupImpl> \tuser:%s", user.c_str());
            CTrace::Debug("<frmMsgPopupImpl> \tconnection:%i", connectionNumber);
        } else {
            CTrace::Warning("<frmMsgPopupImpl> User unspecified");
        }
        getguiMessangerEngine()->ShowSendToUserForm(message->getConnection(), user, connectionNumber);
    });
}

void frmMsgPopupImpl::onActivated(int index) {
    const QString codePage = ui->comboBox_Codepages->itemText(index);
    if (codePage == m_CodePage)
        return;
    m_CodePage = codePage;
    QTreeWidget* list = ui->ListView_Messages;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (auto* message = dynamic_cast<guiMessage*>(list->topLevelItem(row)))
            message->decodeText(m_CodePage);
    updateText();
    list->viewport()->update();
}
