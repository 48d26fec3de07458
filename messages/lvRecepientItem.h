#pragma once

#include "absObject.h"

#include <QString>
#include <QTreeWidgetItem>

// One row of the send-message dialog's recipient list: a logged-in object or
// a group. The user's own connection carries a "*" before its name. Names sort
// without that mark and connection numbers by value.
class lvRecepientItem : public QTreeWidgetItem {
public:
    enum Column { NameColumn = 0, ConnectionColumn = 1 };

    // Adds the row to the list, which owns it from then on.
    lvRecepientItem(QTreeWidget* list, const absObject& object);
    ~lvRecepientItem() override;

    void setObject(const absObject& object);
    const absObject& getObject() const { return m_Object; }
    void setOwnConnectionMark(bool mark);
    bool isOwnConnection() const { return m_bOwnConnection; }

    // What the list sorts the column by.
    QString key(int column, bool ascending) const;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    absObject m_Object{"UNDEFINED", -1};
    bool m_bOwnConnection = false;
};
