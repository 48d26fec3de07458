// The trustee list view: filling and reading back, clicks on rights cells,
// the path after the name, the column widths and the assertions of its items.
#include "absRights.h"
#include "vkTrusteeListView.h"
#include "vkTrusteeListViewItem.h"

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds an entry for the view. The changeable rights arrive as a bit mask but are set flag by
// flag: a scratch entry takes `enabled` as its rights mask, and each flag that entry reports
// checked is enabled on the result. The default leaves every right and Supervisor changeable, and
// an empty path gives a row without a volume path.
absTrusteeEntry trustee(const std::string& name, std::uint16_t rights, const std::string& path = "",
                        std::uint16_t enabled = absRights::AllRights | absRights::Supervisor) {
    absTrusteeEntry entry;
    entry.setUserName(name);
    entry.setVolumePath(path);
    entry.setRightsMask(rights);
    absTrusteeEntry mask;
    mask.setRightsMask(enabled);
    for (int flag = 0; flag < absTrusteeEntry::FlagCount; ++flag)
        entry.enableFlag(flag, mask.isFlagChecked(flag));
    return entry;
}

// Keeps only the user names, in the order the list gives them, so a test can compare row order.
std::vector<std::string> namesOf(const std::list<absTrusteeEntry>& entries) {
    std::vector<std::string> names;
    for (const absTrusteeEntry& e : entries)
        names.push_back(e.getUserName());
    return names;
}

// Null when no row has that index or the row is not a vkTrusteeListViewItem.
vkTrusteeListViewItem* row(vkTrusteeListView& view, int index) {
    return dynamic_cast<vkTrusteeListViewItem*>(view.topLevelItem(index));
}

// Clicks the middle of a cell in viewport coordinates. x is the sum of the widths of the columns
// to its left plus half its own width, and y is the row's centre. This assumes the view is not
// scrolled sideways.
void clickCell(vkTrusteeListView& view, QTreeWidgetItem* item, int column) {
    const QRect cell = view.visualItemRect(item);
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += view.columnWidth(c);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(x + view.columnWidth(column) / 2, cell.center().y()));
}

// The state a cell's picture shows: inside white (changeable) or grey, and whether the mark is drawn.
struct CellLook {
    bool enabled;
    bool checked;
    bool operator==(const CellLook& o) const { return enabled == o.enabled && checked == o.checked; }
};

// Reads two pixels of the cell's 12x12 icon: white at (8, 9) counts as enabled, and black at (5,
// 8) counts as the mark being drawn. Any other colour reads as false.
CellLook lookOf(const vkTrusteeListViewItem& item, int column) {
    const QImage picture = item.icon(column).pixmap(12, 12).toImage();
    return {QColor(picture.pixel(8, 9)) == QColor(Qt::white), QColor(picture.pixel(5, 8)) == QColor(Qt::black)};
}

} // namespace

// The headings are set even though the header is hidden; columns 1 to 8 carry one letter each for
// the rights.
TEST(vkTrusteeListView, columnsAndSettings) {
    vkTrusteeListView view(nullptr, "vkTrusteeListView_Trustees");
    EXPECT_EQ(view.objectName(), "vkTrusteeListView_Trustees");
    ASSERT_EQ(view.columnCount(), 9);
    const QStringList headings = {"Name", "S", "R", "W", "E", "C", "M", "F", "A"};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(view.headerItem()->text(c), headings[c]);
    EXPECT_TRUE(view.isHeaderHidden());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(view.allColumnsShowFocus());
}

TEST(vkTrusteeListView, nameColumnTakesTheWidthTheRightsLeave) {
    // 400 - 16 for the scroll bar - 5 - 8 x 14 = 267. The eight rights columns stay 14 wide and
    // the name takes the rest.
    EXPECT_EQ(vkTrusteeListView::nameColumnWidth(400, 16), 267);
    for (int width : {250, 400, 613}) {
        vkTrusteeListView view;
        view.resize(width, 150);
        view.show();
        QCoreApplication::processEvents();
        for (int c = 1; c < 9; ++c)
            EXPECT_EQ(view.columnWidth(c), 14) << width;
        EXPECT_EQ(view.columnWidth(0), width - view.verticalScrollBar()->sizeHint().width() - 5 - 8 * 14) << width;
        // A new geometry sizes the name column again; 117 is the same 5 + 8 x 14.
        view.setGeometry(QRect(10, 10, width + 50, 150));
        EXPECT_EQ(view.columnWidth(0), width + 50 - view.verticalScrollBar()->sizeHint().width() - 117) << width;
        EXPECT_TRUE(view.isHeaderHidden());
    }
}

TEST(vkTrusteeListView, rowsComeBackInDisplayOrder) {
    vkTrusteeListView view;
    // Sorted by name while sorting is on.
    view.setTrusteeEntries({trustee("mallory", 0x1), trustee("alice", 0x3), trustee("Team", 0x41)});
    // Team comes after mallory, so the order is not plain character order, which would put
    // capitals first.
    EXPECT_EQ(namesOf(view.getTrusteeEntries()), (std::vector<std::string>{"alice", "mallory", "Team"}));

    // Without sorting every new row goes on top.
    view.setSortingEnabled(false);
    view.setTrusteeEntries({trustee("A", 0x1), trustee("B", 0x1)});
    EXPECT_EQ(namesOf(view.getTrusteeEntries()), (std::vector<std::string>{"B", "A"}));
    // The return value is the row count after adding, not the new row's index.
    EXPECT_EQ(view.addTrusteeEntry(trustee("B", 0x1)), 3);
    EXPECT_EQ(namesOf(view.getTrusteeEntries()), (std::vector<std::string>{"B", "B", "A"}));
    // An empty list adds nothing and still reports the count.
    EXPECT_EQ(view.addTrusteeEntries({}), 3);

    // A row built after another goes right below it.
    new vkTrusteeListViewItem(&view, row(view, 0), trustee("C", 0x1));
    EXPECT_EQ(namesOf(view.getTrusteeEntries()), (std::vector<std::string>{"B", "C", "B", "A"}));

    // An empty list clears the view.
    view.setTrusteeEntries({});
    EXPECT_EQ(view.topLevelItemCount(), 0);
}

TEST(vkTrusteeListView, entriesKeepTheirRightsAndPaths) {
    vkTrusteeListView view;
    // Only the flags in 0x21 are changeable. Reading back must keep the rights mask, the path and
    // that per-flag enabled state.
    const absTrusteeEntry original = trustee("alice", 0xFB, "DATA:home\\alice\\", 0x21);
    view.addTrusteeEntry(original);
    const absTrusteeEntry back = view.getTrusteeEntries().front();
    EXPECT_EQ(back.getRightsMask(), 0xFB);
    EXPECT_EQ(back.getVolumePath(), "DATA:home\\alice\\");
    for (int flag = 0; flag < 8; ++flag)
        EXPECT_EQ(back.isFlagEnabled(flag), original.isFlagEnabled(flag)) << flag;
}

TEST(vkTrusteeListView, volumePathFollowsTheNameOnlyForRowsBuiltWithTheFlag) {
    vkTrusteeListView view;
    view.setSortingEnabled(false);
    view.addTrusteeEntry(trustee("before", 0x1, "SYS:apps\\"));
    // The flag is read when a row is built, so the row added earlier keeps its name without the
    // path.
    view.setShowVolumePath(true);
    EXPECT_EQ(row(view, 0)->text(0), "before");
    view.addTrusteeEntry(trustee("noPath", 0x1, ""));
    view.addTrusteeEntry(trustee("withPath", 0x1, "SYS:apps\\"));
    // Without sorting the newest row is row 0. The path is added as " - [path]" only when it is
    // not empty.
    EXPECT_EQ(row(view, 0)->text(0), "withPath - [SYS:apps\\]");
    EXPECT_EQ(row(view, 1)->text(0), "noPath");
    EXPECT_EQ(row(view, 2)->text(0), "before");
    // Rights columns hold no text, only icons.
    EXPECT_TRUE(row(view, 0)->text(3).isNull());
    // What the view draws is that text.
    EXPECT_EQ(row(view, 0)->data(0, Qt::DisplayRole).toString(), "withPath - [SYS:apps\\]");
}

TEST(vkTrusteeListView, clickTogglesOnlyEnabledRights) {
    vkTrusteeListView view;
    view.resize(300, 120);
    // Read and Write held, Write and Erase may not be changed.
    view.addTrusteeEntry(trustee("alice", absRights::Read | absRights::Write, "",
                                 absRights::AllRights & ~(absRights::Write | absRights::Erase)));
    view.show();
    QCoreApplication::processEvents();
    vkTrusteeListViewItem* item = row(view, 0);
    QSignalSpy changed(&view, &vkTrusteeListView::trusteeEntryChanged);

    struct Click {
        int column;
        bool emits;
        std::uint16_t rightsAfter;
    };
    // Each click is checked for whether it emits trusteeEntryChanged and for the mask it leaves.
    // From the table, Read is 0x1, Write 0x2, File Scan 0x40 and Supervisor 0x100. Clicks on the
    // name or on a right that may not be changed leave 0x3 and emit nothing.
    const std::vector<Click> clicks = {
        {0, false, 0x3},  // the name
        {3, false, 0x3},  // Write: held but not changeable
        {4, false, 0x3},  // Erase: not changeable
        {2, true, 0x2},   // Read off
        {2, true, 0x3},   // Read on again
        {7, true, 0x43},  // File Scan on
        {1, true, 0x143}, // Supervisor on
    };
    int emitted = 0;
    for (const Click& click : clicks) {
        clickCell(view, item, click.column);
        emitted += click.emits ? 1 : 0;
        EXPECT_EQ(changed.count(), emitted) << "column " << click.column;
        EXPECT_EQ(view.getTrusteeEntries().front().getRightsMask(), click.rightsAfter) << "column " << click.column;
    }
    // Each cell shows its right's state.
    const std::vector<CellLook> looks = {{true, true},  {true, true},  {false, true}, {false, false},
                                         {true, false}, {true, false}, {true, true},  {true, false}};
    // A right's column is its flag + 1. Write shows grey but marked because it is held, and Erase
    // grey and unmarked. Supervisor, Read and File Scan show marked after the clicks.
    for (int flag = 0; flag < 8; ++flag)
        EXPECT_EQ(lookOf(*item, flag + 1), looks[static_cast<std::size_t>(flag)]) << "flag " << flag;
}

TEST(vkTrusteeListView, fillingAndItemOperationsEmitNothing) {
    vkTrusteeListView view;
    QSignalSpy changed(&view, &vkTrusteeListView::trusteeEntryChanged);
    view.setTrusteeEntries({trustee("a", 0x1), trustee("b", 0x2)});
    vkTrusteeListViewItem* item = row(view, 0);
    // checkFlag and enableFlag return true for a valid flag and false for flag 9, and neither
    // emits. Only toggleColumn on a changeable right emits.
    EXPECT_TRUE(item->checkFlag(absTrusteeEntry::Write, true));
    EXPECT_TRUE(item->enableFlag(absTrusteeEntry::Write, false));
    EXPECT_EQ(lookOf(*item, 3), (CellLook{false, true}));
    EXPECT_FALSE(item->checkFlag(9, true));
    EXPECT_FALSE(item->toggleColumn(0));
    EXPECT_FALSE(item->toggleColumn(3)); // not changeable any more
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(item->toggleColumn(2));
    EXPECT_EQ(changed.count(), 1);
}

TEST(vkTrusteeListView, columnOutsideTheViewIsAnAssertion) {
    vkTrusteeListView view;
    view.addTrusteeEntry(trustee("a", 0x1));
    vkTrusteeListViewItem* item = row(view, 0);
    // Column 0, the name, has no flag; a rights column maps to column - 1.
    EXPECT_EQ(item->columnToFlag(0), -1);
    EXPECT_EQ(item->columnToFlag(8), 7);
    EXPECT_EQ(vkTrusteeListViewItem::flagToColumn(7), 8);
    // A column outside 0..8 throws the item's Exception instead of returning -1.
    for (int column : {9, -1, 100}) {
        try {
            item->columnToFlag(column);
            ADD_FAILURE() << "column " << column << " was accepted";
        } catch (const vkTrusteeListViewItem::Exception& e) {
            EXPECT_EQ(e.getCode(), -777);
            EXPECT_EQ(e.getDescription(), "Assertion: (0 <= aColumn)&&(aColumn <= 8)");
        }
    }
    EXPECT_EQ(item->parentView(), &view);
}
