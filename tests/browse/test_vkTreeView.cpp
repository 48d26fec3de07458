// The lazily expanded tree view against a source that builds a small tree of
// numbered nodes and records every question it is asked.
#include "browseTestSupport.h"
#include "vkTreeSource.h"
#include "vkTreeView.h"
#include "vkTreeViewItem.h"
#include "vkTreeViewRootItem.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// Node "n" has children "n.1" .. "n.k", k from the plan (none when the plan has no entry).
class PlannedSource : public vkTreeSource {
public:
    // Exercises the lazily expanded tree view with a source that answers each load from a plan of
    // child counts keyed by item text, so ROOT gets two children and ROOT.1 gets three. The source
    // records every item it is asked about and whether the wait cursor was showing during the
    // call. It can be told to throw either before creating any child or right after a given one.
    // Tests open, close, clear and reload through the view. They then check which items were
    // asked, what children exist, the loaded and expandable flags, and any error dialog shown.
    int deriveChildrenFrom(vkTreeViewBaseItem* item) override {
        const QString name = item->text(0);
        asked.push_back(name);
        // Captured during the call, so tests can show that the view sets the wait cursor while
        // loading and removes it afterwards.
        cursorWasWait =
            QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // count() guards the lookup, because operator[] would insert a zero entry for every
        // unplanned item asked.
        const int count = plan.count(name) ? plan[name] : 0;
        // failAfter 0 throws before any child exists. A positive value throws just after creating
        // that child, leaving the earlier ones in the tree, and -1 never throws.
        if (failAfter == 0)
            throw bcpException("The directory cannot be reached", 0x89FC, __FILE__, __LINE__, "test");
        for (int i = 1; i <= count; ++i) {
            auto* child = new vkTreeViewItem(item);
            child->setText(0, name + "." + QString::number(i));
            if (failAfter >= 0 && i == failAfter)
                throw bcpException("The directory cannot be reached", 0x89FC, __FILE__, __LINE__, "test");
        }
        // Returns the number of children it created.
        return count;
    }

    // Items without an entry, such as ROOT.2 or ROOT.1.1, get no children.
    std::map<QString, int> plan{{"ROOT", 2}, {"ROOT.1", 3}};
    std::vector<QString> asked;
    int failAfter = -1; // throw after creating this many children (0: before any)
    bool cursorWasWait = false;
};

// Collects the first-column texts of the direct children, in order, so a whole child list can be
// compared at once.
QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// The static_cast relies on the child having been made as a framework item, which holds for every
// child PlannedSource creates.
vkTreeViewBaseItem* frameworkChild(vkTreeViewBaseItem* item, int index) {
    return static_cast<vkTreeViewBaseItem*>(item->child(index));
}

class TreeViewTest : public ::testing::Test {
protected:
    TreeViewTest() {
        view.setHeaderLabels({"Name"});
        view.setTreeSource(&source);
    }
    PlannedSource source;
    vkTreeView view;
};

// A new view already holds its root item named ROOT, with rtti 1002. The root is expandable but
// empty and unloaded, and the source has not yet been asked anything.
TEST_F(TreeViewTest, aNewViewHoldsOneUnloadedExpandableRootAndAsksNothing) {
    ASSERT_EQ(view.topLevelItemCount(), 1);
    vkTreeViewRootItem* root = view.getRootItem();
    EXPECT_EQ(view.topLevelItem(0), root);
    EXPECT_EQ(root->text(0), "ROOT");
    EXPECT_EQ(root->rtti(), 1002);
    EXPECT_FALSE(root->getLoaded());
    EXPECT_TRUE(root->isExpandable());
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_FALSE(view.getReloadable());
    EXPECT_TRUE(source.asked.empty());
}

// Every way of opening reaches the source: the program's setOpen, the item's
// own expansion (a click on the marker) and the key that opens the current item.
TEST_F(TreeViewTest, childrenAreAskedOnceOnTheFirstOpeningWhicheverWayItOpens) {
    // Each way of opening is tried in turn: the view's setOpen, QTreeWidgetItem::setExpanded, and
    // the plus key on the current item.
    const std::vector<std::pair<const char*, std::function<void(vkTreeView&, QTreeWidgetItem*)>>> ways = {
        {"setOpen", [](vkTreeView& v, QTreeWidgetItem* item) { v.setOpen(item, true); }},
        {"expansion", [](vkTreeView&, QTreeWidgetItem* item) { item->setExpanded(true); }},
        {"key",
         [](vkTreeView& v, QTreeWidgetItem* item) {
             v.setCurrentItem(item);
             QTest::keyClick(&v, Qt::Key_Plus);
         }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        // Clearing gives a fresh unloaded root for each way, and emptying asked lets each round
        // check for exactly one question.
        view.clear();
        source.asked.clear();
        vkTreeViewRootItem* root = view.getRootItem();

        open(view, root);
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(source.asked, std::vector<QString>{"ROOT"});
        EXPECT_EQ(childTexts(root), QStringList({"ROOT.1", "ROOT.2"}));
        EXPECT_TRUE(root->getLoaded());
        // The wait cursor was showing during the load, and no override cursor is left behind once
        // it ends.
        EXPECT_TRUE(source.cursorWasWait);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // Closed and opened again: the first answer stays, nothing is asked.
        view.setOpen(root, false);
        // Both the view's setOpen and the item's setExpanded are repeated, to show that neither
        // path reloads an item already loaded.
        view.setOpen(root, true);
        root->setExpanded(false);
        root->setExpanded(true);
        EXPECT_EQ(source.asked, std::vector<QString>{"ROOT"});
        EXPECT_EQ(childTexts(root), QStringList({"ROOT.1", "ROOT.2"}));
    }
}

TEST_F(TreeViewTest, aNodeWithoutChildrenLosesItsMarkerAndIsNeverAskedAgain) {
    view.setOpen(view.getRootItem(), true);
    // Index 1 is ROOT.2, which has no plan entry. Opening it returns 0, which marks it loaded and
    // removes its marker, so the later opening does not reach the source.
    vkTreeViewBaseItem* leaf = frameworkChild(view.getRootItem(), 1); // ROOT.2 has no plan entry
    EXPECT_TRUE(leaf->isExpandable());

    view.setOpen(leaf, true);
    EXPECT_TRUE(leaf->getLoaded());
    EXPECT_FALSE(leaf->isExpandable());
    view.setOpen(leaf, false);
    view.setOpen(leaf, true);
    EXPECT_EQ(source.asked, std::vector<QString>({"ROOT", "ROOT.2"}));
}

TEST_F(TreeViewTest, closingInAReloadableViewForgetsTheSubtreeAndTheNextOpeningAsksAgain) {
    // In reload mode, closing an item deletes its children and resets the loaded flag while
    // keeping the marker.
    view.setReloadable(true);
    vkTreeViewRootItem* root = view.getRootItem();
    view.setOpen(root, true);
    view.setOpen(frameworkChild(root, 0), true);
    ASSERT_EQ(childTexts(root->child(0)), QStringList({"ROOT.1.1", "ROOT.1.2", "ROOT.1.3"}));

    source.plan["ROOT"] = 1; // the source's answer changes meanwhile
    view.setOpen(root, false);
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_FALSE(root->getLoaded());
    EXPECT_TRUE(root->isExpandable());

    // The reopened root sees the changed plan and gets one child. That new child is unloaded, and
    // asked ends with ROOT a second time.
    view.setOpen(root, true);
    EXPECT_EQ(childTexts(root), QStringList({"ROOT.1"}));
    EXPECT_FALSE(frameworkChild(root, 0)->getLoaded()) << "a reloaded child must be asked again too";
    EXPECT_EQ(source.asked, std::vector<QString>({"ROOT", "ROOT.1", "ROOT"}));
}

TEST_F(TreeViewTest, aFailingSourceIsReportedAndTheNodeCanBeOpenedAgain) {
    tvctest::ErrorDialogWatch errors;
    // The source throws before creating anything, so nothing is added to the tree.
    source.failAfter = 0;
    vkTreeViewRootItem* root = view.getRootItem();

    // The view shows the exception's code and text once, in a dialog parented to the view and
    // shown with the arrow cursor. Afterwards it clears the override cursor and leaves the root
    // unloaded and expandable.
    view.setOpen(root, true);
    EXPECT_EQ(errors.shown().count, 1);
    EXPECT_EQ(errors.shown().code, 0x89FC);
    EXPECT_EQ(errors.shown().description, "The directory cannot be reached");
    EXPECT_EQ(errors.shown().parent, &view);
    EXPECT_TRUE(errors.shown().arrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(root->getLoaded());
    EXPECT_TRUE(root->isExpandable());

    // A second attempt asks again, and this time the source answers.
    source.failAfter = -1;
    // Closing and reopening is enough to retry, because the failed load never marked the root as
    // loaded.
    view.setOpen(root, false);
    view.setOpen(root, true);
    EXPECT_EQ(errors.shown().count, 1);
    EXPECT_TRUE(root->getLoaded());
    EXPECT_EQ(childTexts(root), QStringList({"ROOT.1", "ROOT.2"}));
}

TEST_F(TreeViewTest, childrenCreatedBeforeAFailureStay) {
    tvctest::ErrorDialogWatch errors;
    // The source throws right after ROOT.1 is created. The view keeps that child but leaves the
    // root unloaded.
    source.failAfter = 1;
    view.setOpen(view.getRootItem(), true);
    EXPECT_EQ(errors.shown().count, 1);
    EXPECT_EQ(childTexts(view.getRootItem()), QStringList({"ROOT.1"}));
    EXPECT_FALSE(view.getRootItem()->getLoaded());
}

// Without a source, getTreeSource throws. Opening instead shows the -777 assertion in the error
// dialog and leaves the root exactly as it was built.
TEST(TreeViewWithoutSource, openingShowsTheAssertionAndLeavesTheTreeAsItWas) {
    tvctest::ErrorDialogWatch errors;
    vkTreeView view;
    EXPECT_THROW(view.getTreeSource(), vkTreeView::Exception);

    view.setOpen(view.getRootItem(), true);
    EXPECT_EQ(errors.shown().count, 1);
    EXPECT_EQ(errors.shown().code, -777);
    EXPECT_EQ(errors.shown().description, "Assertion: m_pTreeSource != 0");
    EXPECT_EQ(view.topLevelItemCount(), 1);
    EXPECT_EQ(view.getRootItem()->childCount(), 0);
    EXPECT_FALSE(view.getRootItem()->getLoaded());
    EXPECT_TRUE(view.getRootItem()->isExpandable());

    PlannedSource source;
    // A source set afterwards is used on the next opening, after a close, and the root then gets
    // its two planned children.
    view.setTreeSource(&source);
    view.setOpen(view.getRootItem(), false);
    view.setOpen(view.getRootItem(), true);
    EXPECT_EQ(view.getRootItem()->childCount(), 2);
}

// clear() puts in a new root named ROOT, dropping the renamed text and the loaded children, but it
// keeps both the source and the reload setting.
TEST_F(TreeViewTest, clearLeavesANewUnloadedRootAndKeepsSourceAndReloadable) {
    view.setReloadable(true);
    view.setOpen(view.getRootItem(), true);
    view.getRootItem()->setText(0, "ACME");

    view.clear();
    ASSERT_EQ(view.topLevelItemCount(), 1);
    EXPECT_EQ(view.getRootItem()->text(0), "ROOT");
    EXPECT_FALSE(view.getRootItem()->getLoaded());
    EXPECT_TRUE(view.getRootItem()->isExpandable());
    EXPECT_EQ(view.getRootItem()->childCount(), 0);
    EXPECT_EQ(view.getTreeSource(), &source);
    EXPECT_TRUE(view.getReloadable());
}

TEST_F(TreeViewTest, anItemOutsideTheFrameworkOpensWithoutAskingTheSource) {
    // UserType is 1000, neither 1002 nor 1004, so the view treats the item as a plain Qt item. It
    // expands and collapses normally without the source being asked.
    auto* plain = new QTreeWidgetItem(&view, QTreeWidgetItem::UserType); // 1000: not a framework item
    new QTreeWidgetItem(plain, QStringList{"child"});
    view.setOpen(plain, true);
    EXPECT_TRUE(plain->isExpanded());
    view.setOpen(plain, false);
    EXPECT_FALSE(plain->isExpanded());
    EXPECT_TRUE(source.asked.empty());
}

} // namespace
