/*
 * A row of the connections view that takes a tree or connection record, keeps its own clone and
 * writes the record's fields into the columns the ConnectionsView names. Sorting compares a key
 * made of a type prefix and the column text, so tree rows stay above connection rows whichever way
 * a column is sorted.
 */
#include "lvConnectionItem.h"

#include "ConnectionsView.h"
#include "absConnection.h"
#include "absTree.h"
#include "tvcConnectionTexts.h"
#include "tvcConventions.h"
#include "tvcNetworkPictures.h"
#include "tvcUtf8.h"

#include <QHeaderView>

#include <typeinfo>

#define CONNVIEW_TRACE() ::tvc::conventions::traceMethodEntry(__PRETTY_FUNCTION__, "connview", __LINE__)

namespace {

using tvc::fromUtf8;

} // namespace

lvConnectionItem::lvConnectionItem(QTreeWidget* view, absConnectionObject* record) : QTreeWidgetItem(view) {
    CONNVIEW_TRACE();
    setConnection(record);
}

lvConnectionItem::~lvConnectionItem() {
    CONNVIEW_TRACE();
}

void lvConnectionItem::setConnection(absConnectionObject* record) {
    CONNVIEW_TRACE();
    // Works only inside a ConnectionsView; elsewhere it returns at once, and the row keeps its old
    // texts and record.
    const auto* view = dynamic_cast<const ConnectionsView*>(treeWidget());
    if (view == nullptr)
        return;
    // The old clone and every text and icon are cleared first, so a row reused for another record
    // shows nothing of the last one.
    m_record.reset();
    for (int column = 0; column < columnCount(); ++column) {
        setText(column, QString());
        setIcon(column, QIcon());
    }
    // A null record leaves a blank row with no record, which sorts with prefix 0.
    if (record == nullptr)
        return;

    // An exact type match is needed; any other type leaves the row blank.
    if (typeid(*record) == typeid(absConnection)) {
        const auto& connection = static_cast<const absConnection&>(*record);
        // The row holds its own clone, so it does not depend on the caller's record staying alive.
        m_record = connection.clone();
        if (connection.getPrimaryConnection())
            setIcon(view->iconColumn(), QIcon(tvcNetworkPictures::primaryMark()));
        setText(view->resourceColumn(), fromUtf8(connection.getServer()));
        setIcon(view->resourceColumn(), QIcon(tvcNetworkPictures::server()));
        setText(view->userColumn(), fromUtf8(ParseUserName(connection.getUser())));
        setIcon(view->userColumn(), QIcon(tvcNetworkPictures::user()));
        setText(view->connectionNumberColumn(), fromUtf8(toString(connection.getConnectionNumber())));
        setText(view->authenticationStateColumn(), fromUtf8(toConnFormatString(connection.getAuthenticationState())));
        setText(view->treeColumn(), fromUtf8(connection.getTree()));
        setIcon(view->treeColumn(), QIcon(tvcNetworkPictures::tree()));
        setText(view->transportTypeColumn(), fromUtf8(connection.getProtocol()));
        setText(view->addressColumn(), fromUtf8(connection.getAddress().getIPAddress()));
    } else if (typeid(*record) == typeid(absTree)) {
        const auto& tree = static_cast<const absTree&>(*record);
        m_record = tree.clone();
        if (tree.getPrimaryConnection())
            setIcon(view->iconColumn(), QIcon(tvcNetworkPictures::primaryMark()));
        setText(view->resourceColumn(), fromUtf8(tree.getTreeName()));
        setIcon(view->resourceColumn(), QIcon(tvcNetworkPictures::tree()));
        setText(view->userColumn(), fromUtf8(ParseUserName(tree.getLoggedName())));
        setIcon(view->userColumn(), QIcon(tvcNetworkPictures::user()));
    }
}

// In ascending order, tree "ALPHA" keys as "1ALPHA" and server "FS1" as "2FS1", so the tree comes
// first. Descending gives "2ALPHA" and "1FS1", and the reversed order again puts the tree first.
QString lvConnectionItem::key(int column, bool ascending) const {
    QString prefix = QStringLiteral("0");
    if (m_record != nullptr && typeid(*m_record) == typeid(absConnection))
        prefix = ascending ? QStringLiteral("2") : QStringLiteral("1");
    else if (m_record != nullptr && typeid(*m_record) == typeid(absTree))
        prefix = ascending ? QStringLiteral("1") : QStringLiteral("2");
    return prefix + text(column);
}

bool lvConnectionItem::operator<(const QTreeWidgetItem& other) const {
    const QTreeWidget* view = treeWidget();
    const int column = view != nullptr ? view->sortColumn() : 0;
    // Without a view, the key uses column 0 and ascending order.
    const bool ascending = view == nullptr || view->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    const auto* row = dynamic_cast<const lvConnectionItem*>(&other);
    // Any other kind of item is keyed with prefix 0, like a row without a record.
    const QString otherKey = row != nullptr ? row->key(column, ascending) : QStringLiteral("0") + other.text(column);
    // A plain QString comparison by code unit: "b" sorts after "C", and connection numbers compare
    // as text, so "10" sorts before "9".
    return key(column, ascending) < otherKey;
}
