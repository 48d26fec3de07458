#pragma once

#include "absObject.h"
#include "bcpMessanger2.h"

#include <QTreeWidgetItem>

// One row of the send-result report: the recipient, its connection number and
// what the server said about the delivery to it.
class lvSendResultItem : public QTreeWidgetItem {
public:
    enum Column { NameColumn = 0, ConnectionColumn = 1, StatusColumn = 2 };

    // Adds the row to the list, which owns it from then on.
    lvSendResultItem(QTreeWidget* list, const absObject& recipient, BCP::bcpMessanger2::SEND_RESULT result);
    ~lvSendResultItem() override;

    BCP::bcpMessanger2::SEND_RESULT getResult() const { return m_Result; }
    const absObject& getRecipient() const { return m_Recipient; }

    // Rows sort by the column's text as people read it, letter case aside.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    BCP::bcpMessanger2::SEND_RESULT m_Result;
    absObject m_Recipient{"UNDEFINED", -1};
};
