#pragma once

#include "absConnection.h"
#include "absTreeList.h"

#include <QTreeWidget>

#include <list>

class absConnectionObject;

// The list of every connections dialog: one row per tree login and per server
// connection. Tree rows stay above connection rows whatever column the user
// sorts by and in both orders. Each row keeps its own copy of its record.
class ConnectionsView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ConnectionsView(QWidget* parent = nullptr, const char* name = nullptr);
    ~ConnectionsView() override;

    void clearGUIList();
    // Each appends one row per record and selects the first row of the view.
    void addTreeConnectionList(absTreeList trees);
    void addConnectionList(std::list<absConnection> connections);
    void setConnectionList(const std::list<absConnection>& connections);
    // Append their rows only; selectFirstRow() then sorts and fits the view once for all of them.
    void appendTreeRows(absTreeList trees);
    void appendConnectionRows(std::list<absConnection> connections);
    // Sorts the rows, fits the columns to them and selects the first row as shown.
    void selectFirstRow();

    // The record of the selected row, owned by the row; null when nothing is selected.
    absConnectionObject* getSelectedConnection();

    int iconColumn() const { return m_iconColumn; }
    int resourceColumn() const { return m_resourceColumn; }
    int userColumn() const { return m_userColumn; }
    int connectionNumberColumn() const { return m_connectionNumberColumn; }
    int authenticationStateColumn() const { return m_authenticationStateColumn; }
    int treeColumn() const { return m_treeColumn; }
    int transportTypeColumn() const { return m_transportTypeColumn; }
    int addressColumn() const { return m_addressColumn; }

private:
    int addColumn(const QString& header);

    int m_columnsAdded = 0;
    int m_iconColumn = -1;
    int m_resourceColumn = -1;
    int m_userColumn = -1;
    int m_connectionNumberColumn = -1;
    int m_authenticationStateColumn = -1;
    int m_treeColumn = -1;
    int m_transportTypeColumn = -1;
    int m_addressColumn = -1;
};
