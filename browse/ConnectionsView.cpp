/*
 * Shows connection records as rows of a multi-column list. Each lvConnectionItem row is created as
 * a child of the view, which then owns it, and clearGUIList or the destructor deletes every row.
 * Column numbers come from the order in which the constructor adds the headers, and the accessors
 * hand them out. Each add call appends its rows, then selectFirstRow sorts them, fits the columns
 * and makes the top row current.
 */
#include "ConnectionsView.h"

#include "lvConnectionItem.h"
#include "tvcConventions.h"
#include "tvcTr.h"
#include "vkOverrideCursor.h"
#include "vkWholeNameToolTip.h"

#include <QHeaderView>

#include <memory>
#include <utility>

// Writes a trace line carrying the enclosing function's signature, the tag "connview" and the
// source line.
#define CONNVIEW_TRACE() ::tvc::conventions::traceMethodEntry(__PRETTY_FUNCTION__, "connview", __LINE__)

ConnectionsView::ConnectionsView(QWidget* parent, const char* name) : QTreeWidget(parent) {
    CONNVIEW_TRACE();
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    m_iconColumn = addColumn(QStringLiteral("  "));
    m_resourceColumn = addColumn(tvcTr("Resource"));
    m_userColumn = addColumn(tvcTr("User"));
    m_treeColumn = addColumn(tvcTr("eVantry Tree"));
    m_connectionNumberColumn = addColumn(tvcTr("Conn No."));
    m_authenticationStateColumn = addColumn(tvcTr("Authentication State"));
    m_transportTypeColumn = addColumn(tvcTr("Trans Type"));
    m_addressColumn = addColumn(tvcTr("Address"));
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Sortable by a click on a header, like every list; by the first column until then.
    setSortingEnabled(true);
    sortByColumn(m_iconColumn, Qt::AscendingOrder);
    vkWholeNameToolTip(*this);
}

ConnectionsView::~ConnectionsView() {
    CONNVIEW_TRACE();
    clearGUIList();
}

int ConnectionsView::addColumn(const QString& header) {
    // Indexes follow call order from 0: the third call returns 2 and leaves three columns, and the
    // column count only ever grows.
    const int index = m_columnsAdded++;
    if (columnCount() < m_columnsAdded)
        setColumnCount(m_columnsAdded);
    headerItem()->setText(index, header);
    return index;
}

void ConnectionsView::clearGUIList() {
    CONNVIEW_TRACE();
    vkOverrideCursor wait(Qt::WaitCursor);
    // Always takes index 0, because the remaining rows move up after each take; the unique_ptr
    // deletes the taken row at the end of each pass. An empty view is left as it is.
    while (topLevelItemCount() > 0)
        std::unique_ptr<QTreeWidgetItem> row(takeTopLevelItem(0)); // the row takes its record copy with it
}

void ConnectionsView::addTreeConnectionList(absTreeList trees) {
    CONNVIEW_TRACE();
    appendTreeRows(std::move(trees));
    selectFirstRow();
}

void ConnectionsView::addConnectionList(std::list<absConnection> connections) {
    CONNVIEW_TRACE();
    appendConnectionRows(std::move(connections));
    selectFirstRow();
}

void ConnectionsView::appendTreeRows(absTreeList trees) {
    // The pointers are to elements of this call's own list, which is destroyed on return, so a row
    // may not keep them.
    for (absTree& tree : trees)
        new lvConnectionItem(this, &tree); // the view owns its rows
}

void ConnectionsView::appendConnectionRows(std::list<absConnection> connections) {
    for (absConnection& connection : connections)
        new lvConnectionItem(this, &connection); // the view owns its rows
}

void ConnectionsView::setConnectionList(const std::list<absConnection>& connections) {
    CONNVIEW_TRACE();
    clearGUIList();
    // addConnectionList takes its list by value, so the caller's list is copied here and left
    // untouched.
    addConnectionList(connections);
}

void ConnectionsView::selectFirstRow() {
    if (isSortingEnabled())
        sortItems(header()->sortIndicatorSection(), header()->sortIndicatorOrder()); // the first row as shown
    for (int column = 0; column < columnCount(); ++column)
        resizeColumnToContents(column);
    // On an empty view there is no first row, and the current item stays unset.
    if (QTreeWidgetItem* first = topLevelItem(0))
        setCurrentItem(first);
}

absConnectionObject* ConnectionsView::getSelectedConnection() {
    CONNVIEW_TRACE();
    vkOverrideCursor wait(Qt::WaitCursor);
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        CTrace::Debug("ConnectionsView::getSelectedConnection(): Selection is Empty");
        return nullptr;
    }
    // Single selection leaves at most one selected row; a row of another item type gives null.
    const auto* row = dynamic_cast<const lvConnectionItem*>(selected.first());
    return row != nullptr ? row->getConnection() : nullptr;
}
