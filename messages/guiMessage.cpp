/*
 * Represents one received message as a tree row. It keeps the raw bytes, the connection, the time
 * of arrival, the decoded text, a repeat count and a read flag, and data() builds every displayed
 * column from these fields rather than from stored item texts. All rows share the read and unread
 * icons through pointers set by setMsgIcons. A class-wide counter numbers messages in order of
 * creation so the Time column can sort by arrival.
 */
#include "guiMessage.h"

#include "CTrace.h"
#include "tvcCodePage.h"
#include "tvcMessageText.h"

const QIcon* guiMessage::m_ReadMsgIcon = nullptr;
const QIcon* guiMessage::m_UnreadMsgIcon = nullptr;
// Each constructed message increments the counter, so the first gets ID 1 and every later one a
// larger ID.
int guiMessage::m_MaxMessageID = 0;

guiMessage::guiMessage(QTreeWidget* list, const QByteArray& rawText, const absConnection& connection,
                       const QString& codePage)
    : QTreeWidgetItem(), m_RawText(rawText), m_Connection(connection) {
    m_Time = QTime::currentTime();
    m_Date = QDate::currentDate();
    // Until setMsgIcons has been called, a new row has no icon.
    if (m_UnreadMsgIcon != nullptr)
        setIcon(TextColumn, *m_UnreadMsgIcon);
    m_MessageID = ++m_MaxMessageID;
    // The text is decoded before the row joins the list.
    decodeText(codePage);
    // Added only now, so a sorted list places the row by what it shows.
    if (list != nullptr)
        list->addTopLevelItem(this);
}

guiMessage::~guiMessage() = default;

void guiMessage::setMsgIcons(const QIcon* readIcon, const QIcon* unreadIcon) {
    // Only the pointers are kept, so the icons must outlive every row that may still be marked; a
    // null pointer leaves a row's icon as it was.
    m_ReadMsgIcon = readIcon;
    m_UnreadMsgIcon = unreadIcon;
}

int guiMessage::addRepeat() {
    return ++m_Count;
}

bool guiMessage::markRead() {
    if (m_ReadMsgIcon != nullptr)
        setIcon(TextColumn, *m_ReadMsgIcon);
    m_Read = true;
    return true;
}

bool guiMessage::markUnread() {
    if (m_UnreadMsgIcon != nullptr)
        setIcon(TextColumn, *m_UnreadMsgIcon);
    m_Read = false;
    // Tell the view the row changed although its texts did not.
    emitDataChanged();
    return false;
}

QString guiMessage::getServerName() const {
    return QString::fromStdString(m_Connection.getServer());
}

QString guiMessage::receivedText() const {
    return m_Date.toString(Qt::TextDate) + QLatin1Char(' ') + m_Time.toString(Qt::TextDate);
}

void guiMessage::decodeText(const QString& codePage) {
    QString text;
    // When the code-page decode fails, the raw bytes are read as UTF-8 instead.
    if (tvcCodePage::decode(codePage, m_RawText, &text)) {
        CTrace::Debug(" updatetext unicode[ Unicode text : %s]", text.toUtf8().constData());
        m_Text = text;
    } else {
        m_Text = QString::fromUtf8(m_RawText);
    }
    // data() reads m_Text, so the view is told to redraw the row.
    emitDataChanged();
}

QString guiMessage::fullText() const {
    // These UTF-8 arrays live until the method returns, keeping each constData pointer valid
    // through the formatting.
    const QByteArray server = getServerName().toUtf8();
    const QByteArray received = receivedText().toUtf8();
    const QByteArray text = m_Text.toUtf8();
    // A count of 3 adds "(3 of these messages received)"; a single message leaves the count out.
    const std::string full =
        m_Count == 1
            ? tvcMessageText::format(FullTextBufferSize, "Message from server %s:\nReceived %s :\n\n%s",
                                     server.constData(), received.constData(), text.constData())
            : tvcMessageText::format(FullTextBufferSize,
                                     "Message from server %s:\nReceived %s (%i of these messages received):\n\n%s",
                                     server.constData(), received.constData(), m_Count, text.constData());
    return QString::fromStdString(full);
}

QVariant guiMessage::data(int column, int role) const {
    // Roles other than display, such as the icon, come from the stored item data.
    if (role != Qt::DisplayRole)
        return QTreeWidgetItem::data(column, role);
    switch (column) {
    case TextColumn:
        return m_Text;
    case NumberColumn:
        return QString::number(m_Count);
    case TimeColumn:
        return receivedText();
    case ServerColumn:
        return getServerName();
    default:
        return QString();
    }
}

bool guiMessage::operator<(const QTreeWidgetItem& other) const {
    // A row outside any widget sorts by the text column.
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : TextColumn;
    const auto* message = dynamic_cast<const guiMessage*>(&other);
    // The Time column sorts by arrival order rather than by the time string; a row that is not a
    // guiMessage falls through to text comparison.
    if (column == TimeColumn && message != nullptr)
        return m_MessageID < message->m_MessageID;
    // Every other column sorts by its text, counts included ("10" before "9").
    return text(column) < other.text(column);
}
