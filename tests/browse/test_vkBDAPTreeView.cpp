// The directory-service source and view on the sample network's tree ACME:
//   Acme (Organization)
//     ACME-FS1 (BCP Server) with its volumes ACME-FS1_DATA, _SYS, _USERS, admin (User),
//     Engineering (OU), Sales (OU)
//     Engineering: ACME-FS2 (BCP Server), Engineers (Group), carol, dave, erin, j\.doe (Users)
//     Sales: Sales-Profile (Profile), Sales-Team (Group), Staff (OU), alice, bob (Users)
//       Staff: frank (User)
#include "browseTestSupport.h"
#include "simnetStore.h"
#include "vkBDAPTreeSource.h"
#include "vkBDAPTreeView.h"
#include "vkBDAPTreeViewItem.h"
#include "vkTreeViewRootItem.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Checks the directory-service tree source and its view on the sample tree described above.
// Opening an item makes the view ask the source for that item's children. The source creates one
// item per subordinate object, optionally restricted by class filters, and the view gives each
// item the icon associated with its class. Faults added to the workstation's store make directory
// requests fail, and an error-dialog watcher records what the view reported.
QPixmap picture(Qt::GlobalColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return pixmap;
}

class BDAPTreeTest : public ::testing::Test {
protected:
    BDAPTreeTest() {
        // Two columns let the open helper check that every item repeats its short name in each
        // column. The root gets the tree's name, but nothing is loaded until a test opens it.
        view.setHeaderLabels({"Object", "Again"});
        source.setTreeName("ACME");
        view.setTreeSource(&source);
        view.getRootItem()->setText(0, "ACME");
    }

    // Opens the item and returns its children's names (item text) and classes.
    std::vector<std::pair<std::string, std::string>> open(QTreeWidgetItem* item) {
        // Only the first opening of an item reaches the source. Opening an already loaded item
        // gives back the same children.
        view.setOpen(item, true);
        std::vector<std::pair<std::string, std::string>> children;
        for (int i = 0; i < item->childCount(); ++i) {
            auto* child = static_cast<vkBDAPTreeViewItem*>(item->child(i));
            // Each child must be a directory-object item, rtti 1004, the kind the view's selection
            // and the source's append accept.
            EXPECT_EQ(child->rtti(), 1004);
            EXPECT_EQ(child->text(0), child->text(1)) << "every column shows the short name";
            // The item text is the object's first name component, for example Sales, while the
            // pair also records the object's base class.
            children.emplace_back(child->text(0).toStdString(), child->getQDSObject().getBaseClass());
        }
        return children;
    }

    // Finds a direct child by its first-column text. When none matches, it records a failure and
    // returns null.
    vkBDAPTreeViewItem* child(QTreeWidgetItem* item, const QString& name) {
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == name)
                return static_cast<vkBDAPTreeViewItem*>(item->child(i));
        ADD_FAILURE() << "no child " << name.toStdString();
        return nullptr;
    }

    // Declared first, so the workstation and its network exist before the source and view are
    // built.
    tvctest::BrowseWorkstation station;
    vkBDAPTreeSource source;
    vkBDAPTreeView view;
};

using Children = std::vector<std::pair<std::string, std::string>>;

// Without filters, children come in the directory's own order. A unit with subordinates is
// expandable, while a user or a server shows no marker.
TEST_F(BDAPTreeTest, withoutFiltersEveryObjectIsListedInTheDirectorysOrder) {
    EXPECT_EQ(open(view.getRootItem()), (Children{{"Acme", "Organization"}}));
    EXPECT_EQ(open(child(view.getRootItem(), "Acme")), (Children{{"ACME-FS1", "BCP Server"},
                                                                 {"ACME-FS1_DATA", "Volume"},
                                                                 {"ACME-FS1_SYS", "Volume"},
                                                                 {"ACME-FS1_USERS", "Volume"},
                                                                 {"admin", "User"},
                                                                 {"Engineering", "Organizational Unit"},
                                                                 {"Sales", "Organizational Unit"}}));
    vkBDAPTreeViewItem* acme = child(view.getRootItem(), "Acme");
    // The item shows Sales, but its object keeps the full dotted name.
    EXPECT_EQ(child(acme, "Sales")->getQDSObject().getName(), "Sales.Acme");
    EXPECT_TRUE(child(acme, "Sales")->isExpandable());
    EXPECT_FALSE(child(acme, "admin")->isExpandable()) << "a leaf never shows an open marker";
    EXPECT_FALSE(child(acme, "ACME-FS1")->isExpandable());
}

// The pickers browse containers and servers: all objects of the first filter, then of the next.
TEST_F(BDAPTreeTest, classFiltersListTheirObjectsFilterByFilterInTheOrderAdded) {
    source.addClassFilter("Organization");
    source.addClassFilter("Organizational Unit");
    // A filter already present is not added twice, and removing a class that was never added
    // changes nothing.
    source.addClassFilter("Organizational Unit"); // kept once
    source.addClassFilter("BCP Server");
    source.removeClassFilter("Country"); // not in the list: nothing changes

    EXPECT_EQ(open(view.getRootItem()), (Children{{"Acme", "Organization"}}));
    vkBDAPTreeViewItem* acme = child(view.getRootItem(), "Acme");
    // Children are grouped filter by filter, in the order the filters were added. Both units
    // therefore come before the server, even though the directory lists the server first.
    EXPECT_EQ(open(acme), (Children{{"Engineering", "Organizational Unit"},
                                    {"Sales", "Organizational Unit"},
                                    {"ACME-FS1", "BCP Server"}}));
    EXPECT_EQ(open(child(acme, "Engineering")), (Children{{"ACME-FS2", "BCP Server"}}));
    vkBDAPTreeViewItem* sales = child(acme, "Sales");
    EXPECT_EQ(open(sales), (Children{{"Staff", "Organizational Unit"}}));

    // Staff holds only a user: it has subordinates, but none passes the filters.
    vkBDAPTreeViewItem* staff = child(sales, "Staff");
    // Staff is expandable before opening because it has subordinates. Once opening finds that none
    // passes the filters, it loses its marker but counts as loaded.
    EXPECT_TRUE(staff->isExpandable());
    EXPECT_EQ(open(staff), Children{});
    EXPECT_FALSE(staff->isExpandable());
    EXPECT_TRUE(staff->getLoaded());

    // Filters changed later apply to nodes not opened yet.
    source.clearClassFilters();
    source.addClassFilter("User");
    // The organization was loaded under the old filters, so opening it again returns its three
    // children without asking the source.
    EXPECT_EQ(open(child(view.getRootItem(), "Acme")).size(), 3u) << "a loaded node is not asked again";
    // clear() discards every loaded item, so the next opening applies the user-only filter to the
    // top level, where the only object is the organization.
    view.clear();
    view.setOpen(view.getRootItem(), true);
    EXPECT_EQ(view.getRootItem()->childCount(), 0) << "no user directly below the top";
}

TEST_F(BDAPTreeTest, eachObjectShowsThePictureOfItsClassOrNone) {
    view.associateIcon("Organization", picture(Qt::red));
    view.associateIcon("Organizational Unit", picture(Qt::green));
    // A second association for the same class replaces the first. Dissociating a class then leaves
    // its objects without an icon, as with users here, and servers never had one.
    view.associateIcon("Organizational Unit", picture(Qt::blue)); // replaces
    view.associateIcon("User", picture(Qt::yellow));
    view.dissociateIcon("User");

    open(view.getRootItem());
    vkBDAPTreeViewItem* acme = child(view.getRootItem(), "Acme");
    open(acme);
    // Each picture is one solid colour, so reading the centre pixel of the icon rendered at 16 by
    // 16 tells which pixmap was used.
    EXPECT_EQ(acme->icon(0).pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
    EXPECT_EQ(child(acme, "Sales")->icon(0).pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::blue).rgb());
    EXPECT_TRUE(child(acme, "admin")->icon(0).isNull());
    EXPECT_TRUE(child(acme, "ACME-FS1")->icon(0).isNull());
    EXPECT_EQ(child(acme, "admin")->text(0), "admin");
    // Class names are looked up case-sensitively, so the lowercase name finds nothing.
    EXPECT_TRUE(view.associatedIcon("organization").isNull()) << "class names match exactly";
}

TEST_F(BDAPTreeTest, aDirectoryFailureCreatesNoItemAndTheNodeCanBeOpenedAgain) {
    tvctest::ErrorDialogWatch errors;
    // Every subordinate query is made to fail with -601 for the first opening below.
    station.net().store().addFault("obtainSubordinates", -601);

    // The failure is shown once, in a dialog parented to the view, and it creates no children, so
    // the root stays unloaded.
    view.setOpen(view.getRootItem(), true);
    EXPECT_EQ(errors.shown().count, 1);
    EXPECT_EQ(errors.shown().code, -601);
    EXPECT_EQ(errors.shown().parent, &view);
    EXPECT_EQ(view.getRootItem()->childCount(), 0);
    EXPECT_FALSE(view.getRootItem()->getLoaded());

    // Because the root never became loaded, closing and opening again asks the source anew. This
    // time the query succeeds and no second dialog appears.
    view.setOpen(view.getRootItem(), false);
    EXPECT_EQ(open(view.getRootItem()), (Children{{"Acme", "Organization"}}));
    EXPECT_EQ(errors.shown().count, 1);
}

TEST_F(BDAPTreeTest, theSelectionGivesTheObjectOrAnEmptyOneWhenNothingUsableIsSelected) {
    open(view.getRootItem());
    vkBDAPTreeViewItem* acme = child(view.getRootItem(), "Acme");
    open(acme);

    // An empty object comes back both when nothing is selected and when the root is selected.
    EXPECT_TRUE(view.getSelectedQDSObject().isEmpty()) << "nothing selected";
    view.setCurrentItem(view.getRootItem());
    EXPECT_TRUE(view.getSelectedQDSObject().isEmpty()) << "the root";
    view.setCurrentItem(child(acme, "Sales"));
    EXPECT_EQ(view.getSelectedQDSObject().getName(), "Sales.Acme");
    EXPECT_EQ(view.getSelectedQDSObject().getBaseClass(), "Organizational Unit");

    // A plain framework item reports an rtti other than 1002 or 1004. Selecting it makes
    // getSelectedQDSObject throw the view's assertion exception with code -777 instead of
    // returning an empty object.
    auto* foreign = new vkTreeViewItem(acme); // an item of the plain framework kind
    view.setCurrentItem(foreign);
    try {
        view.getSelectedQDSObject();
        ADD_FAILURE() << "no assertion";
    } catch (const vkTreeView::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: (selitem->rtti() == 1002) || (selitem->rtti() == 1004)");
    }
}

TEST_F(BDAPTreeTest, onlyTheRootAndDirectoryObjectsTakeChildren) {
    auto* plain = new vkTreeViewItem(view.getRootItem());
    try {
        // appendChildTo makes the same rtti check on the parent item and throws before adding
        // anything, so plain keeps no children.
        source.appendChildTo(plain, absQDSObject("x.Acme", "User"));
        ADD_FAILURE() << "no assertion";
    } catch (const vkBDAPTreeSource::Exception& e) {
        EXPECT_EQ(e.getDescription(), "Assertion: (aItem->rtti() == 1002) || (aItem->rtti() == 1004)");
    }
    EXPECT_EQ(plain->childCount(), 0);
}

} // namespace
