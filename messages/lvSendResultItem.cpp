/*
 * A send-result row is built once from a recipient and its SEND_RESULT, and the status is shown as
 * given by BCP::toString.
 */
#include "lvSendResultItem.h"

lvSendResultItem::lvSendResultItem(QTreeWidget* list, const absObject& recipient,
                                   BCP::bcpMessanger2::SEND_RESULT result)
    : QTreeWidgetItem(), m_Result(result) {
    m_Recipient = recipient;
    setText(NameColumn, QStringLiteral("  ") + QString::fromStdString(recipient.getObjectName()));
    setText(ConnectionColumn,
            recipient.getConnectionNumber() == -1 ? QString() : QString::number(recipient.getConnectionNumber()));
    setText(StatusColumn, QString::fromStdString(BCP::toString(result)));
    if (list != nullptr)
        list->addTopLevelItem(this);
}

lvSendResultItem::~lvSendResultItem() = default;

bool lvSendResultItem::operator<(const QTreeWidgetItem& other) const {
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : NameColumn;
    // The raw cell text is compared, lead spaces included, in whichever column the list sorts by;
    // a tie in case only falls back to case-sensitive order.
    const int order = text(column).compare(other.text(column), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : text(column) < other.text(column);
}
