#pragma once

#include <QString>
#include <QTreeWidgetItem>

#include <memory>

class absConnectionObject;

// One row of the connections list. It owns a copy of the record it shows.
class lvConnectionItem : public QTreeWidgetItem {
public:
    // The view must be a ConnectionsView: the row takes its column indices from it.
    lvConnectionItem(QTreeWidget* view, absConnectionObject* record);
    ~lvConnectionItem() override;

    // Fills the row from a connection or a tree; a record of another kind leaves it blank.
    void setConnection(absConnectionObject* record);
    absConnectionObject* getConnection() const { return m_record.get(); }

    // The sort key: a prefix that keeps tree rows above connection rows in
    // both orders, then the row's text in the column.
    QString key(int column, bool ascending) const;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    std::unique_ptr<absConnectionObject> m_record;
};
