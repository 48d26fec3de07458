// The connections list against a simulated workstation logged in to the
// sample network: Alice to the tree ACME, Grace to the tree GLOBEX, and the
// Acme administrator to the server ACME-FS2 alone.
#include "ConnectionsView.h"
#include "browseTestSupport.h"
#include "krnConnectionEngine.h"
#include "lvConnectionItem.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

namespace {

// A record of neither kind.
class OtherRecord : public absConnectionObject {
public:
    std::unique_ptr<absConnectionObject> clone() const override { return std::make_unique<OtherRecord>(*this); }
};

// Casts every row to lvConnectionItem, so call it only on rows of a ConnectionsView. It compares
// the exact dynamic type, so a class derived from absTree would not count as a tree, and a row
// without a record counts as a connection row.
bool isTreeRow(const QTreeWidgetItem* row) {
    const absConnectionObject* record = static_cast<const lvConnectionItem*>(row)->getConnection();
    return record != nullptr && typeid(*record) == typeid(absTree);
}

// Collects one column's texts for the top-level rows, top to bottom, which is the order a sort
// leaves them in.
QStringList column(const QTreeWidget& view, int column) {
    QStringList texts;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        texts << view.topLevelItem(i)->text(column);
    return texts;
}

// Looks a row up by its Resource text in column 1 and returns the first match. When nothing
// matches, it records a non-fatal failure and returns the first row so the caller can carry on;
// that row is null when the view is empty.
const QTreeWidgetItem* rowOf(const QTreeWidget& view, const QString& resource) {
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        if (view.topLevelItem(i)->text(1) == resource)
            return view.topLevelItem(i);
    ADD_FAILURE() << "no row " << resource.toStdString();
    return view.topLevelItem(0);
}

// The constructor logs every sample user in and then copies the engine's trees and connections
// into the fixture. The view stays empty until a test calls fill().
class ConnectionsViewTest : public ::testing::Test {
protected:
    ConnectionsViewTest() {
        station.loginEveryone();
        // Created only after loginEveryone(), so its lists reflect the logged-in sessions. The
        // tests below expect two trees and three connections.
        krnConnectionEngine engine;
        trees = engine.getConnectedTrees();
        connections = engine.getConnectionList();
    }

    // Adds the trees before the connections, so before any sort the two tree rows are on top.
    void fill() {
        view.addTreeConnectionList(trees);
        view.addConnectionList(connections);
    }

    // Declared first, so the simulated workstation is built before the constructor body runs and
    // is destroyed after the view.
    tvctest::BrowseWorkstation station;
    absTreeList trees;
    std::list<absConnection> connections;
    ConnectionsView view;
};

TEST_F(ConnectionsViewTest, hasTheEightColumnsInOrder) {
    ASSERT_EQ(view.columnCount(), 8);
    const QStringList headers = {"  ",         "Resource", "User", "eVantry Tree", "Conn No.", "Authentication State",
                                 "Trans Type", "Address"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(view.headerItem()->text(i), headers[i]) << i;
    EXPECT_EQ(view.iconColumn(), 0);
    EXPECT_EQ(view.treeColumn(), 3);
    EXPECT_EQ(view.addressColumn(), 7);
    EXPECT_TRUE(view.allColumnsShowFocus());
}

// What each kind of row shows, cell by cell.
TEST_F(ConnectionsViewTest, rowsShowTheirRecordsCellByCell) {
    // These sizes are asserted first so that the five-entry table below can match the view one row
    // per record.
    ASSERT_EQ(trees.size(), 2u);
    ASSERT_EQ(connections.size(), 3u);
    fill();
    ASSERT_EQ(view.topLevelItemCount(), 5);

    struct Row {
        const char* resource;
        QStringList cells; // columns 1 to 7
        bool tree;
    };
    // Finds the connection number the engine gave a server. It gives "?" for an unknown server, so
    // a missing server shows up as a mismatch rather than a crash.
    const auto number = [&](const char* server) {
        for (const absConnection& c : connections)
            if (c.getServer() == server)
                return QString::number(c.getConnectionNumber());
        return QString("?");
    };
    // Tree rows fill only Resource and User. ACME-FS2, whose administrator is logged in to the
    // server alone, has no user, tree or address, and its Authentication State reads "Server"
    // instead of "Directory tree".
    const Row rows[] = {
        {"ACME", {"ACME", "alice", "", "", "", "", ""}, true},
        {"GLOBEX", {"GLOBEX", "grace", "", "", "", "", ""}, true},
        {"ACME-FS1", {"ACME-FS1", "alice", "ACME", number("ACME-FS1"), "Directory tree", "IP", "10.1.0.1"}, false},
        {"GLOBEX-SRV",
         {"GLOBEX-SRV", "grace", "GLOBEX", number("GLOBEX-SRV"), "Directory tree", "IP", "10.2.0.1"},
         false},
        {"ACME-FS2", {"ACME-FS2", "", "", number("ACME-FS2"), "Server", "IP", ""}, false},
    };
    for (const Row& expected : rows) {
        SCOPED_TRACE(expected.resource);
        const QTreeWidgetItem* row = rowOf(view, expected.resource);
        // Columns 1 to 7 are compared with cells[c - 1]; column 0 holds only the primary mark.
        for (int c = 1; c < 8; ++c)
            EXPECT_EQ(row->text(c), expected.cells[c - 1]) << "column " << c;
        EXPECT_EQ(isTreeRow(row), expected.tree);
        EXPECT_TRUE(row->text(0).isEmpty());
        // Column 0 gets an icon only for the primary connection, and no record here is primary.
        EXPECT_TRUE(row->icon(0).isNull()) << "no connection is the primary one";
        EXPECT_FALSE(row->icon(1).isNull());
        EXPECT_FALSE(row->icon(2).isNull());
        // Every row has icons in columns 1 and 2, but only connection rows have one in the tree
        // column.
        EXPECT_EQ(row->icon(3).isNull(), expected.tree);
    }
    // Guards against the number column being filled in with zeros.
    EXPECT_NE(number("ACME-FS1"), "0");
}

TEST_F(ConnectionsViewTest, onlyThePrimaryConnectionCarriesTheMark) {
    // The record is changed before fill() because a row keeps its own copy of the record; a change
    // made after adding would not reach the view.
    connections.back().setPrimaryConnection(true);
    const std::string primary = connections.back().getServer();
    fill();
    for (int i = 0; i < view.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = view.topLevelItem(i);
        // The icon must be present exactly on the row whose resource is the primary connection's
        // server.
        EXPECT_EQ(!row->icon(0).isNull(), row->text(1).toStdString() == primary) << row->text(1).toStdString();
    }
}

// Whatever the column and the order, the tree rows come first and each group
// is in the column's order.
TEST_F(ConnectionsViewTest, treesStayOnTopForEveryColumnInBothOrders) {
    fill();
    // Eight columns times two orders gives sixteen sorts, each checked independently.
    for (int c = 0; c < 8; ++c) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(testing::Message() << "column " << c << (order == Qt::AscendingOrder ? " up" : " down"));
            view.sortItems(c, order);
            QStringList treeTexts, connectionTexts;
            for (int i = 0; i < view.topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = view.topLevelItem(i);
                // Once a connection row has been seen, any later tree row means the trees were not
                // kept on top.
                if (isTreeRow(row)) {
                    EXPECT_TRUE(connectionTexts.isEmpty()) << "a tree row below a connection row";
                    treeTexts << row->text(c);
                } else {
                    connectionTexts << row->text(c);
                }
            }
            // Each group must equal its own texts sorted with QString's plain operator< and
            // reversed for descending, so ties and equal texts cannot make the check fail.
            for (QStringList* group : {&treeTexts, &connectionTexts}) {
                QStringList sorted = *group;
                std::stable_sort(sorted.begin(), sorted.end());
                if (order == Qt::DescendingOrder)
                    std::reverse(sorted.begin(), sorted.end());
                QStringList actual = *group;
                EXPECT_EQ(actual, sorted);
            }
            // Both tree rows must survive every sort.
            EXPECT_EQ(treeTexts.size(), 2);
        }
    }

    // Worked case: ascending by Resource gives ACME, GLOBEX, then ACME-FS1, ACME-FS2, GLOBEX-SRV.
    // Descending reverses each group separately, so GLOBEX and ACME still come first.
    view.sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(column(view, 1), QStringList({"ACME", "GLOBEX", "ACME-FS1", "ACME-FS2", "GLOBEX-SRV"}));
    view.sortItems(1, Qt::DescendingOrder);
    EXPECT_EQ(column(view, 1), QStringList({"GLOBEX", "ACME", "GLOBEX-SRV", "ACME-FS2", "ACME-FS1"}));
}

TEST_F(ConnectionsViewTest, clickingAHeaderSortsWithTheTreesOnTop) {
    // A real mouse click on the header needs the view shown and exposed, with the header laid out.
    view.resize(900, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    fill();
    EXPECT_EQ(column(view, 1).mid(0, 2), QStringList({"ACME", "GLOBEX"})) << "before any click";
    QHeaderView* header = view.header();
    // Five pixels into the User section, at half the header's height.
    const QPoint user(header->sectionViewportPosition(2) + 5, header->height() / 2);
    // The second click flips the sort order. The trees must stay in the first two rows after both
    // clicks.
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, user);
        EXPECT_EQ(view.sortColumn(), 2);
        EXPECT_TRUE(isTreeRow(view.topLevelItem(0)) && isTreeRow(view.topLevelItem(1))) << "click " << click;
    }
}

TEST_F(ConnectionsViewTest, addingSelectsTheFirstRowAndNothingWhenThereIsNone) {
    QSignalSpy selectionChanges(&view, &QTreeWidget::itemSelectionChanged);
    // An empty list adds no row and emits no selection change.
    view.addConnectionList({});
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_EQ(selectionChanges.count(), 0);
    {
        // Captures the trace output inside this block only, so exactly one "Selection is Empty"
        // line is expected.
        tvctest::TraceCapture trace;
        EXPECT_EQ(view.getSelectedConnection(), nullptr);
        EXPECT_EQ(trace.matching("ConnectionsView::getSelectedConnection(): Selection is Empty").size(), 1u);
    }

    // Adding rows selects the first row, which emits at least one selection change.
    view.addConnectionList(connections);
    EXPECT_GE(selectionChanges.count(), 1);
    ASSERT_EQ(view.selectedItems().size(), 1);
    EXPECT_EQ(view.selectedItems().first(), view.topLevelItem(0));
    absConnectionObject* record = view.getSelectedConnection();
    ASSERT_NE(record, nullptr);
    // The exact type is checked before the static_cast below relies on it.
    ASSERT_EQ(typeid(*record), typeid(absConnection));
    EXPECT_EQ(QString::fromStdString(static_cast<absConnection*>(record)->getServer()), view.topLevelItem(0)->text(1));

    // Trees added afterwards sort above, and the first row is selected again.
    view.addTreeConnectionList(trees);
    // The selection is taken again after the re-sort, so the row now on top must hold a tree.
    absConnectionObject* first = view.getSelectedConnection();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(typeid(*first), typeid(absTree));
}

TEST_F(ConnectionsViewTest, setConnectionListReplacesEverything) {
    fill();
    // Only one row remains, so the earlier five rows were cleared rather than added to.
    view.setConnectionList({connections.front()});
    ASSERT_EQ(view.topLevelItemCount(), 1);
    EXPECT_EQ(view.topLevelItem(0)->text(1).toStdString(), connections.front().getServer());
    view.clearGUIList();
    EXPECT_EQ(view.topLevelItemCount(), 0);
    // After clearGUIList() there is nothing to select, so the getter returns null.
    EXPECT_EQ(view.getSelectedConnection(), nullptr);
}

TEST_F(ConnectionsViewTest, aRowOwnsACopyOfItsRecord) {
    // Built from a pointer, the row copies the record. The rename below must not reach the row,
    // and the row's pointer must differ from &tree.
    absTree tree("ACME", "alice.Sales.Acme");
    auto* row = new lvConnectionItem(&view, &tree);
    tree.setTreeName("CHANGED");
    ASSERT_NE(row->getConnection(), nullptr);
    EXPECT_NE(row->getConnection(), &tree);
    EXPECT_EQ(static_cast<absTree*>(row->getConnection())->getTreeName(), "ACME");

    // Refilled from a record of another kind, the row forgets everything.
    OtherRecord other;
    // A record that is neither a tree nor a connection leaves the row with no record, no text, no
    // icon and a key of "0" for either order.
    row->setConnection(&other);
    EXPECT_EQ(row->getConnection(), nullptr);
    EXPECT_TRUE(row->text(1).isEmpty());
    EXPECT_TRUE(row->icon(1).isNull());
    EXPECT_EQ(row->key(1, true), "0");
    EXPECT_EQ(row->key(1, false), "0");

    // Sort keys start with 1 for a tree and 2 for a connection when ascending, and the other way
    // round when descending. Sorting on "1CHANGED" against "2FS" up, or "2CHANGED" against "1FS"
    // down, therefore puts the tree first both ways.
    row->setConnection(&tree);
    EXPECT_EQ(row->key(1, true), "1CHANGED");
    EXPECT_EQ(row->key(1, false), "2CHANGED");
    absConnection connection;
    connection.setServer("FS");
    row->setConnection(&connection);
    EXPECT_EQ(row->key(1, true), "2FS");
    EXPECT_EQ(row->key(1, false), "1FS");
}

TEST(ConnectionRowOutsideAConnectionsList, staysEmpty) {
    // Placed in a plain QTreeWidget rather than a ConnectionsView, the row keeps no record and
    // shows no text.
    QTreeWidget plain;
    absTree tree("ACME", "alice.Sales.Acme");
    lvConnectionItem row(&plain, &tree);
    EXPECT_EQ(row.getConnection(), nullptr);
    EXPECT_TRUE(row.text(0).isEmpty());
    // Detaches the stack-allocated row from the widget before the locals go out of scope.
    plain.takeTopLevelItem(0);
}

} // namespace
