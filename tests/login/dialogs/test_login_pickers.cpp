// The tree, server and context pickers and the chooser of a user lookup's
// contexts, driven through their widgets against the default simulated
// network (tree ACME: Acme > Sales with its users, server object FS1.Acme;
// servers FS1 and FS2; the scan finds FS1, FS2 and ACME) and a real slapd.
#include "frmContextImpl.h"
#include "frmLoginImpl.h"
#include "frmSLPWarningImpl.h"
#include "frmSelectContextImpl.h"
#include "frmServersImpl.h"
#include "frmTreesImpl.h"
#include "guiLoginEngine.h"
#include "krnLoginEngine.h"
#include "krnOptionsEngine.h"
#include "loginDialogTestSupport.h"
#include "qStringPrinter.h"
#include "returnKey.h"
#include "simnetFixture.h"
#include "slapdFixture.h"
#include "tvcLdap.h"
#include "tvcToolTip.h"
#include "vkBDAPTreeSource.h"
#include "vkBDAPTreeView.h"
#include "vkIniRegister.h"
#include "vkTreeViewRootItem.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using tvctest::ScopedEnv;

namespace {

// A workstation on the default network with a GUI login engine and its login
// dialog, as the programs set them up; the dialog itself is never shown.
struct Station {
    // HOME points at the station's temporary folder, so any settings read or written land there.
    // The options engine is attached the way the programs attach it, because a bare engine throws
    // when asked for one.
    Station() : homeEnv("HOME", home.path().c_str()) { engine.setkrnOptionsEngine(&options); }

    // Pickers are constructed with &engine, so they write into this same dialog that the field
    // helpers read back.
    frmLoginImpl* login() { return engine.getfrmLoginImpl(); }
    QString field(const char* combo) { return login()->findChild<QComboBox*>(combo)->currentText(); }
    // Tree and server go through the dialog's setters, while the context is set as the combo's
    // edit text directly.
    void fill(const QString& tree, const QString& context, const QString& server) {
        login()->setTreeString(tree);
        login()->findChild<QComboBox*>("ComboBox_Context")->setEditText(context);
        login()->setServerString(server);
    }
    // The login is always in Sales.Acme. Afterwards the tree, and the server if one is named,
    // count as logged in or connected for the pickers.
    void logIn(const std::string& user, const std::string& password, const std::string& tree,
               const std::string& server) {
        absLoginObject object;
        object.setUserName(user);
        object.setContext("Sales.Acme");
        object.setPassword(password);
        object.setTree(tree);
        object.setServer(server);
        krnLoginEngine().doLoginOperation(&object);
    }
    // The scan finds exactly these names of the kind ("server" or "tree").
    void scanFinds(const std::string& kind, const std::vector<std::string>& names) {
        // The scan's results are rows of the simulated network's discovery table. Deleting every
        // row of the kind first replaces what the default network finds, and an empty list leaves
        // the scan with nothing.
        net.store().exec("DELETE FROM discovery WHERE kind = ?1", {kind});
        for (const auto& name : names)
            net.store().exec("INSERT INTO discovery (kind, name) VALUES (?1, ?2)", {kind, name});
    }

    tvctest::SimNet net;
    tvctest::TempDir home;
    // Declared after home because its initializer reads home.path(). Members are built in
    // declaration order, so reordering them would read an unbuilt TempDir.
    ScopedEnv homeEnv;
    tvctest::ModalWatch modal;
    krnOptionsEngine options;
    // Declared after options: the engine keeps a pointer to options, and reverse destruction lets
    // options outlive it.
    guiLoginEngine engine;
};

// Opens a picker the way the login engine does: hide it, then show it normally.
void open(QDialog& picker) {
    // Hiding first makes the later call a new showing even when the picker is already open. The
    // pickers fill their lists on that showing, as the tests of a second opening rely on.
    picker.hide();
    picker.showNormal();
}

QStringList rows(const QTreeWidget* list) {
    // Only top-level rows and their first column are collected, so children of expanded items
    // never appear.
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

QString selectedRow(const QTreeWidget* list) {
    const auto selected = list->selectedItems();
    // Yields an empty QString when nothing is selected, and only the first item when several are.
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

QTreeWidgetItem* childNamed(QTreeWidgetItem* item, const QString& name) {
    // Searches direct children only, by exact text, and returns nullptr when no child matches;
    // callers assert on the result before using it.
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == name)
            return item->child(i);
    return nullptr;
}

QStringList childNames(QTreeWidgetItem* item) {
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

// ---------------------------------------------------------------- tree picker

struct ListCase {
    const char* what;
    std::function<void(Station&)> setUp;
    QStringList rows;
    // Whether the picker's service-location warning, a widget inside the picker rather than a
    // message box, is expected to be visible.
    bool warning;
};

TEST(TreePicker, listsLoggedInAndScannedTreesOnceEachAndWarnsOnAnEmptyScan) {
    const ListCase cases[] = {
        {"scan only", [](Station&) {}, {"ACME"}, false},
        {"logged in and scanned in another case: the first form stays",
         [](Station& s) {
             // The scan then reports "acme" in lower case, which the picker takes for the
             // logged-in tree, so that tree is listed once in its logged-in spelling alongside
             // Beta.
             s.logIn("alice", "alice-pw", "ACME", "");
             s.scanFinds("tree", {"acme", "Beta"});
         },
         {"ACME", "Beta"},
         false},
        {"scan empty: warning, logged-in tree stays",
         [](Station& s) {
             s.logIn("alice", "alice-pw", "ACME", "");
             // An empty scan still shows the warning, yet the logged-in tree stays listed.
             s.scanFinds("tree", {});
         },
         {"ACME"},
         true},
        {"service location off, nothing logged in",
         [](Station& s) {
             // Switching service location off through the network tool, with nothing logged in,
             // leaves the list empty and shows the warning.
             s.net.runTool({"set", "slp", "no"});
         },
         {},
         true},
        {"shown in name order",
         [](Station& s) {
             s.scanFinds("tree", {"zeta", "Alpha"});
         },
         {"Alpha", "zeta"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new station for each case, so a login or scan setting from one case cannot leak into
        // the next.
        Station station;
        c.setUp(station);
        frmTreesImpl picker(&station.engine);
        auto* list = picker.findChild<QTreeWidget*>("ListView_Trees");
        open(picker);
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(rows(list), c.rows);
        EXPECT_EQ(picker.getSLPWarning()->isVisible(), c.warning);
        // The first row starts selected. With no rows nothing is selected and Select is disabled.
        EXPECT_EQ(selectedRow(list), c.rows.isEmpty() ? QString() : c.rows.first());
        EXPECT_EQ(picker.findChild<QPushButton*>("PushButton_Select")->isEnabled(), !c.rows.isEmpty());
        // None of these cases opens a message box, including the warning cases.
        EXPECT_TRUE(station.modal.shown().empty());

        // A second opening lists every tree once again.
        open(picker);
        EXPECT_EQ(rows(list), c.rows);
    }
}

TEST(TreePicker, theChosenTreeGoesIntoTheTreeFieldOnly) {
    // One picker is reused across the cases, and all three fields are refilled before each case,
    // so only the tree field may change.
    Station station;
    station.scanFinds("tree", {"ACME", "Beta"});
    frmTreesImpl picker(&station.engine);
    auto* list = picker.findChild<QTreeWidget*>("ListView_Trees");

    struct Case {
        const char* what;
        std::function<void()> choose;
        QString tree;
        bool stillOpen;
    };
    const Case cases[] = {
        {"Select takes the first entry", [&] { picker.findChild<QPushButton*>("PushButton_Select")->click(); }, "ACME",
         false},
        {"double click chooses at once",
         [&] {
             // value(0) gives nullptr if no row matches.
             QTreeWidgetItem* beta = list->findItems("Beta", Qt::MatchExactly).value(0);
             list->setCurrentItem(beta);
             // Emitting the signal directly drives the picker's double-click handling without
             // synthesizing mouse events; no Select click follows.
             emit list->itemDoubleClicked(beta, 0);
         },
         "Beta", false},
        {"Close changes nothing", [&] { picker.findChild<QPushButton*>("PushButton_Close")->click(); }, "typed", false},
        {"nothing selected: Select does nothing",
         [&] {
             list->clearSelection();
             // With no selection the slot leaves the field untouched and the picker stays open.
             picker.onSelect();
         },
         "typed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station.fill("typed", "Sales.Acme", "FS9");
        open(picker);
        c.choose();
        EXPECT_EQ(station.field("ComboBox_Tree"), c.tree);
        EXPECT_EQ(station.field("ComboBox_Context"), "Sales.Acme");
        EXPECT_EQ(station.field("ComboBox_Server"), "FS9");
        EXPECT_EQ(picker.isVisible(), c.stillOpen);
    }
    // An unknown server name yields an empty tree name, while an empty server name throws the
    // picker's Exception.
    EXPECT_TRUE(picker.getTreeNameByServerName("FS1").isEmpty());
    EXPECT_THROW(picker.getTreeNameByServerName(""), frmTreesImpl::Exception);
}

TEST(TreePicker, aFailingScanIsReportedAndTheLoggedInTreesStay) {
    Station station;
    station.logIn("alice", "alice-pw", "ACME", "");
    // The simulated getTreeList call fails with this code. The picker reports it in exactly one
    // error box with that code, still opens, and still lists the logged-in tree.
    station.net.store().addFault("getTreeList", 0x8801);
    frmTreesImpl picker(&station.engine);
    open(picker);
    ASSERT_EQ(station.modal.shown().size(), 1u);
    EXPECT_EQ(station.modal.shown()[0].kind, "error");
    EXPECT_EQ(station.modal.shown()[0].code, 0x8801);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(rows(picker.findChild<QTreeWidget*>("ListView_Trees")), QStringList{"ACME"});
    // No override cursor is left behind, even though the scan failed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// -------------------------------------------------------------- server picker

TEST(ServerPicker, withoutAReachableTreeListsConnectedAndScannedServersOnceEach) {
    // The default scan finds FS1 and FS2. A connected FS1 that the scan reports as "fs1" is listed
    // once, and a tree that cannot be reached falls back to the flat list without any message.
    const ListCase cases[] = {
        {"scan only", [](Station&) {}, {"FS1", "FS2"}, false},
        {"connected first, then the scan in another case",
         [](Station& s) {
             s.logIn("alice", "alice-pw", "ACME", "FS1");
             s.scanFinds("server", {"fs1", "FS2"});
         },
         {"FS1", "FS2"},
         false},
        {"scan empty: warning, connected server stays",
         [](Station& s) {
             s.logIn("alice", "alice-pw", "ACME", "FS1");
             s.scanFinds("server", {});
         },
         {"FS1"},
         true},
        {"service location off, nothing connected",
         [](Station& s) {
             s.net.runTool({"set", "slp", "no"});
         },
         {},
         true},
        {"a tree that cannot be reached gives the list, silently",
         [](Station& s) { s.engine.getfrmLoginImpl()->setTreeString("NOSUCH"); },
         {"FS1", "FS2"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Station station;
        c.setUp(station);
        frmServersImpl picker(&station.engine);
        // The picker takes its tree from the login dialog's tree field. That field is empty in
        // every case but the last, which gives an unreachable name; in both situations the picker
        // shows the flat list, not the tree view.
        picker.setTreeName(station.field("ComboBox_Tree").toStdString());
        auto* list = picker.findChild<QTreeWidget*>("ListView_Servers");
        open(picker);
        EXPECT_TRUE(list->isVisible());
        EXPECT_FALSE(picker.getTreeView()->isVisible());
        EXPECT_EQ(rows(list), c.rows);
        EXPECT_EQ(picker.getSLPWarning()->isVisible(), c.warning);
        EXPECT_EQ(picker.findChild<QPushButton*>("PushButton_Select")->isEnabled(), !c.rows.isEmpty());
        EXPECT_TRUE(station.modal.shown().empty());
        open(picker);
        EXPECT_EQ(rows(list), c.rows);
    }
}

// A server name too long for the list is cut there; the pointer resting on it shows it whole.
TEST(ServerPicker, aCutServerNameShowsWholeWhereThePointerRests) {
    // Long enough that the list cuts it, which is asserted below before the tool tip is checked.
    const QString longName = QStringLiteral("NORTHERN_REGION_FILESERVER_OF_THE_SALES_DIVISIO");
    Station station;
    station.scanFinds("server", {"FS1", longName.toStdString()});
    frmServersImpl picker(&station.engine);
    auto* list = picker.findChild<QTreeWidget*>("ListView_Servers");
    open(picker);
    // The picker has to be the active window for hovering to raise tool tips.
    ASSERT_TRUE(tvctest::activate(picker));
    ASSERT_EQ(rows(list), QStringList({"FS1", longName}));
    // Row 1 holds the long name, since the rows come in the order FS1, then the long name.
    const QModelIndex cut = list->model()->index(1, 0);
    ASSERT_TRUE(tvctest::isCut(*list, cut));
    EXPECT_EQ(tvctest::hoverCellToolTip(*list, cut), longName);
    EXPECT_EQ(tvctest::hoverCellToolTip(*list, list->model()->index(0, 0), 1000), "") << "FS1 is shown whole";
}

TEST(ServerPicker, listChoiceGoesIntoTheServerFieldAndIsSignalled) {
    Station station;
    // An empty tree field puts the picker in flat-list mode.
    station.fill("", "Sales.Acme", "old");
    frmServersImpl picker(&station.engine);
    // Records each emission of onServerSelected together with its absServer argument.
    QSignalSpy selected(&picker, &frmServersImpl::onServerSelected);
    auto* list = picker.findChild<QTreeWidget*>("ListView_Servers");
    open(picker);
    list->setCurrentItem(list->findItems("FS2", Qt::MatchExactly).value(0));
    picker.findChild<QPushButton*>("PushButton_Select")->click();
    EXPECT_EQ(station.field("ComboBox_Server"), "FS2");
    EXPECT_EQ(station.field("ComboBox_Tree"), "");
    EXPECT_EQ(station.field("ComboBox_Context"), "Sales.Acme");
    EXPECT_EQ(picker.getLastSelectedServer(), "FS2");
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].value<absServer>().getServerName(), "FS2");
    EXPECT_FALSE(picker.isVisible());
    // Select and Close finish the dialog with different result codes, and the Close path below
    // checks the other one.
    EXPECT_EQ(picker.result(), 10);

    // Close leaves the field alone.
    open(picker);
    picker.findChild<QPushButton*>("PushButton_Close")->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), 11);
    EXPECT_EQ(station.field("ComboBox_Server"), "FS2");
    // Closing also empties the list, so the next opening fills it afresh.
    EXPECT_EQ(rows(list), QStringList{}) << "hiding empties the list";
}

TEST(ServerPicker, okWithoutAChoiceIsRefusedAndThePickerStaysOpen) {
    Station station;
    // Service location off and nothing connected leaves the list empty, so there is nothing to
    // choose when OK is triggered through its slot.
    station.net.runTool({"set", "slp", "no"});
    station.fill("", "", "old");
    frmServersImpl picker(&station.engine);
    open(picker);
    picker.onPushButtonOkClicked();
    ASSERT_EQ(station.modal.shown().size(), 1u);
    EXPECT_EQ(station.modal.shown()[0].kind, "error");
    EXPECT_EQ(station.modal.shown()[0].text, "Invalid selection.");
    EXPECT_EQ(station.modal.shown()[0].code, 0);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(station.field("ComboBox_Server"), "old");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ServerPicker, aNamedTreeIsBrowsedAndOnlyServerObjectsCanBeChosen) {
    Station station;
    // A tree name puts the picker in browse mode, showing the tree view in place of the flat list.
    station.fill("acme", "", "");
    frmServersImpl picker(&station.engine);
    picker.setTreeName("acme");
    open(picker);
    vkBDAPTreeView* view = picker.getTreeView();
    auto* select = picker.findChild<QPushButton*>("PushButton_Select");
    ASSERT_TRUE(view->isVisible());
    EXPECT_FALSE(picker.findChild<QTreeWidget*>("ListView_Servers")->isVisible());
    EXPECT_EQ(view->getRootItem()->text(0), "acme") << "the root shows the name as typed";
    // The root keeps the lower-case spelling as typed, while the tree source queries the directory
    // under the resolved upper-case name.
    EXPECT_EQ(picker.getTreeSource()->getTreeName(), "ACME") << "queries use the resolved name";
    EXPECT_EQ(view->getRootItem()->childCount(), 0) << "not expanded before the user opens it";

    // Opening an item is what loads its children; until then the root has none.
    view->setOpen(view->getRootItem(), true);
    QTreeWidgetItem* acme = childNamed(view->getRootItem(), "Acme");
    ASSERT_NE(acme, nullptr);
    view->setOpen(acme, true);
    EXPECT_EQ(childNames(acme), (QStringList{"Sales", "FS1"})) << "containers first, then servers";

    struct Case {
        QTreeWidgetItem* item;
        bool enabled;
    };
    // Select is enabled only on server objects; the root, the organization and the unit all leave
    // it disabled.
    for (const Case& c : {Case{view->getRootItem(), false}, Case{acme, false}, Case{childNamed(acme, "Sales"), false},
                          Case{childNamed(acme, "FS1"), true}}) {
        view->setCurrentItem(c.item);
        EXPECT_EQ(select->isEnabled(), c.enabled) << c.item->text(0).toStdString();
    }
    // FS1 is still current from the last case, so Select takes it.
    select->click();
    EXPECT_EQ(station.field("ComboBox_Server"), "FS1");
    EXPECT_FALSE(picker.isVisible());
    // Hiding puts back the view's default root with no children, so the next opening starts again
    // from the tree name.
    EXPECT_EQ(view->getRootItem()->text(0), "eVantry") << "hiding resets the tree";
    EXPECT_EQ(view->getRootItem()->childCount(), 0);
}

TEST(ServerPicker, switchingTheCurrentServerNeedsAName) {
    Station station;
    frmServersImpl picker(&station.engine);
    // Switching to the server already current is accepted. An empty name throws the picker's
    // Exception with the assertion text instead of being ignored.
    picker.switchCurrentServer("FS1");
    picker.switchCurrentServer("FS1");
    EXPECT_EQ(picker.getCurrentServer(), "FS1");
    try {
        picker.switchCurrentServer("");
        FAIL() << "no assertion";
    } catch (const frmServersImpl::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: !aServerName.empty()");
    }
}

// ------------------------------------------------------------- context picker

TEST(ContextPicker, aTreeThatIsMissingOrUnreachableIsReportedAndThePickerStaysHidden) {
    struct Case {
        QString tree;
        std::string text;
    };
    // An empty tree name and an unknown one each raise one box with only an OK button, and the
    // picker is never shown.
    const Case cases[] = {
        {"", "You didn't specify a tree name"},
        {"NOSUCH", "Cannot access tree \"NOSUCH\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Station station;
        frmContextImpl picker(&station.engine);
        picker.setTreeName(c.tree);
        open(picker);
        EXPECT_FALSE(picker.isVisible());
        ASSERT_EQ(station.modal.shown().size(), 1u);
        EXPECT_EQ(station.modal.shown()[0].kind, "box");
        EXPECT_EQ(station.modal.shown()[0].caption, "Tarvex Security Message");
        EXPECT_EQ(station.modal.shown()[0].text, c.text);
        EXPECT_EQ(station.modal.shown()[0].buttons, std::vector<std::string>{"&OK"});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // However long the typed name, the message stays within its 400 bytes.
    Station station;
    frmContextImpl picker(&station.engine);
    // 600 copies of U+00E9, two bytes each in UTF-8, give a 1200-byte name. The message is cut
    // below 400 bytes but still begins with the whole prefix and the first character's two bytes.
    picker.setTreeName(QString(600, QChar(0x00e9)));
    open(picker);
    ASSERT_EQ(station.modal.shown().size(), 1u);
    EXPECT_LT(station.modal.shown()[0].text.size(), 400u);
    EXPECT_EQ(station.modal.shown()[0].text.rfind("Cannot access tree \"\xc3\xa9", 0), 0u);
    EXPECT_TRUE(QString::fromUtf8(station.modal.shown()[0].text.c_str()).isValidUtf16());
}

// Unlike the server picker, the root shows the resolved name, and only containers are listed, so
// FS1 never appears.
TEST(ContextPicker, theChosenContainerGoesIntoTheContextFieldInCanonicalForm) {
    Station station;
    station.fill("acme", "old", "FS9");
    frmContextImpl picker(&station.engine);
    picker.setTreeName("acme");
    open(picker);
    ASSERT_TRUE(picker.isVisible());
    vkBDAPTreeView* view = picker.getTreeView();
    auto* ok = picker.findChild<QPushButton*>("PushButton_OK");
    EXPECT_EQ(view->getRootItem()->text(0), "ACME") << "the root shows the resolved name";
    EXPECT_FALSE(ok->isEnabled());

    view->setOpen(view->getRootItem(), true);
    QTreeWidgetItem* acme = childNamed(view->getRootItem(), "Acme");
    ASSERT_NE(acme, nullptr);
    view->setOpen(acme, true);
    EXPECT_EQ(childNames(acme), QStringList{"Sales"}) << "containers only";

    view->setCurrentItem(view->getRootItem());
    // OK stays disabled on the root and becomes enabled once a container below it is current.
    EXPECT_FALSE(ok->isEnabled());
    view->setCurrentItem(childNamed(acme, "Sales"));
    EXPECT_TRUE(ok->isEnabled());

    // Close first: nothing changes.
    picker.findChild<QPushButton*>("PushButton_Cancel")->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(station.field("ComboBox_Context"), "old");

    // After reopening, the items are looked up and expanded again instead of reusing the earlier
    // pointers.
    open(picker);
    view->setOpen(view->getRootItem(), true);
    view->setOpen(childNamed(view->getRootItem(), "Acme"), true);
    view->setCurrentItem(childNamed(childNamed(view->getRootItem(), "Acme"), "Sales"));
    // The typed-name context "ou=Sales" under "o=ACME" arrives as the canonical "Sales.Acme". The
    // tree field keeps "acme" as typed, and the server is left alone.
    ok->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(station.field("ComboBox_Context"), "Sales.Acme");
    EXPECT_EQ(station.field("ComboBox_Tree"), "acme");
    EXPECT_EQ(station.field("ComboBox_Server"), "FS9");
    EXPECT_TRUE(station.modal.shown().empty());
}

// ------------------------------------------- chooser of a user lookup's contexts

absConnection record(const std::string& tree, const std::string& context) {
    // Only the tree and the context are set, which is all the chooser reads.
    absConnection c;
    c.setTree(tree);
    c.setContext(context);
    return c;
}

// Fills the chooser the way the login dialog does after a lookup and shows it.
void present(frmSelectContextImpl& chooser, const std::list<absConnection>& records) {
    // Clearing first keeps repeated presentations from piling up rows. The rows are added by hand
    // in the records' order, with the context as each row's text.
    chooser.listView_Context()->clear();
    chooser.setContextList(records);
    for (const auto& r : records)
        new QTreeWidgetItem(chooser.listView_Context(), QStringList{QString::fromUtf8(r.getContext().c_str())});
    chooser.show();
}

TEST(ContextChooser, thePickedContextAndTheTreeOfItsFirstRecordGoIntoTheLoginDialog) {
    Station station;
    frmSelectContextImpl chooser(&station.engine);
    // Two records share a context under different trees, one has no known tree, and the last two
    // contexts differ only in case.
    const std::list<absConnection> records = {
        record("ACME", "ou=Sales.o=ACME"),         record("OTHER", "ou=Sales.o=ACME"),
        record("UNDEFINED TREE", "OU=Dev.O=ACME"), record("beta", "ou=Lab.o=Beta"),
        record("GAMMA", "ou=Lab.o=BETA"),
    };
    struct Case {
        const char* entry; // "" = no entry selected
        bool doubleClick;
        QString context;
        QString tree;
    };
    // Worked example: picking ou=Lab.o=Beta drops the attribute prefixes to give Lab.Beta, and
    // takes that record's tree beta upper-cased to BETA. ou=Lab.o=BETA matches only the GAMMA
    // record, because contexts compare with their case.
    const Case cases[] = {
        {"ou=Sales.o=ACME", false, "Sales.ACME", "ACME"}, // the first of two equal contexts
        {"ou=Sales.o=ACME", true, "Sales.ACME", "ACME"},
        {"OU=Dev.O=ACME", false, "Dev.ACME", "KEEP"},  // no tree known: the field keeps its text
        {"ou=Lab.o=Beta", true, "Lab.Beta", "BETA"},   // upper-cased
        {"ou=Lab.o=BETA", false, "Lab.BETA", "GAMMA"}, // contexts compare with their case
        {"", false, "old", "KEEP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.doubleClick ? " (double click)" : ""));
        // All three fields are reset before each case so that a kept value really means untouched.
        station.fill("KEEP", "old", "FS9");
        present(chooser, records);
        QTreeWidget* list = chooser.listView_Context();
        EXPECT_EQ(list->topLevelItemCount(), 5);
        QTreeWidgetItem* item = list->findItems(c.entry, Qt::MatchExactly | Qt::MatchCaseSensitive).value(0);
        // With nothing selected, the Select slot is called directly, since the button may already
        // be disabled.
        if (*c.entry == '\0') {
            list->clearSelection();
            chooser.pushButton_Select_clicked();
        } else if (c.doubleClick) {
            emit list->itemDoubleClicked(item, 0);
        } else {
            list->setCurrentItem(item);
            chooser.findChild<QPushButton*>("PushButton_Select")->click();
        }
        EXPECT_EQ(station.field("ComboBox_Context"), c.context);
        EXPECT_EQ(station.field("ComboBox_Tree"), c.tree);
        EXPECT_EQ(station.field("ComboBox_Server"), "FS9");
        EXPECT_FALSE(chooser.isVisible());
    }
}

TEST(ContextChooser, closeAppliesNothingAndSelectFollowsTheSelection) {
    Station station;
    station.fill("KEEP", "old", "");
    frmSelectContextImpl chooser(&station.engine);
    auto* select = chooser.findChild<QPushButton*>("PushButton_Select");
    present(chooser, {record("ACME", "ou=Sales.o=ACME"), record("ACME", "ou=Dev.o=ACME")});
    // Presenting leaves Select enabled. It follows the selection only after the selection first
    // changes, and clearing the selection disables it.
    EXPECT_TRUE(select->isEnabled()) << "enabled until the selection first changes";
    chooser.listView_Context()->setCurrentItem(chooser.listView_Context()->topLevelItem(0));
    EXPECT_TRUE(select->isEnabled());
    chooser.listView_Context()->clearSelection();
    EXPECT_FALSE(select->isEnabled());

    chooser.listView_Context()->setCurrentItem(chooser.listView_Context()->topLevelItem(1));
    // Close applies nothing even though an item is current, and the records stay in the chooser.
    chooser.findChild<QPushButton*>("PushButton_Close")->click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(station.field("ComboBox_Context"), "old");
    EXPECT_EQ(station.field("ComboBox_Tree"), "KEEP");
    EXPECT_EQ(chooser.getContextList().size(), 2u) << "the records stay until the next lookup";
}

// Settings that send the login dialog's user look-ups to the test directory server
// (tree ACME, its whole subtree searched).
void lookUpUsersIn(const tvctest::SlapdServer& slapd, const std::string& home) {
    // The settings are written under the station's home, where the lookup reads them. sync writes
    // them out before any lookup runs.
    vkIniRegister settings;
    settings.setLocation(home + "/.tarvex/tvc");
    settings.setItemByPath("LdapConf.ini", "Main", "EnableLDAPContextlessLogin", "1");
    settings.setItemByPath("LdapConf.ini", "Main", "EnableLDAPTreelessLogin", "1");
    settings.setItemByPath("LdapConf.ini", "Main", "EnableLDAPContextSearchScope", "1");
    settings.setItemByPath("LdapConf.ini", "Main", "Trees", "ACME;");
    settings.setItemByPath("LdapConf.ini", "Main", "Servers", "127.0.0.1;");
    // The port comes from this SlapdServer, which reports its own.
    settings.setItemByPath("LdapServerProperties.ini", "127.0.0.1", "UnecryptedPort", std::to_string(slapd.port()));
    settings.setItemByPath("LdapTreeProperties.ini", "ACME", "Contexts", "ACME;");
    settings.setItemByPath("LdapTreeProperties.ini", "ACME", "SearchContextAndSubtree", "1");
    settings.sync();
}

// The whole way from a directory server: a user in two contexts is looked up,
// the chooser offers both, and the pick fills the login dialog.
TEST(ContextChooser, aUserFoundInTwoContextsIsPickedFromTheLookup) {
    // The directory server is started before the station so that its port can go into the
    // station's settings.
    tvctest::SlapdServer slapd;
    Station station;
    lookUpUsersIn(slapd, station.home.path());
    station.fill("", "", "");
    // The default directory knows bob in two contexts, Dev and Sales; a lookup that found fewer or
    // more records stops the test here.
    const std::list<absConnection> found = tvcLdap().findContextNameFromObject("bob");
    ASSERT_EQ(found.size(), 2u);
    frmSelectContextImpl chooser(&station.engine);
    present(chooser, found);
    QTreeWidget* list = chooser.listView_Context();
    // The rows follow the records' order, which is therefore already sorted by name.
    EXPECT_EQ(rows(list), (QStringList{"ou=Dev.o=ACME", "ou=Sales.o=ACME"})) << "shown in name order";
    list->setCurrentItem(list->findItems("ou=Dev.o=ACME", Qt::MatchExactly).value(0));
    chooser.findChild<QPushButton*>("PushButton_Select")->click();
    EXPECT_EQ(station.field("ComboBox_Context"), "Dev.ACME");
    EXPECT_EQ(station.field("ComboBox_Tree"), "ACME");
}

// Leaving the user name asks the directory servers where the user lives: one
// record fills the tree and context (the context alone when the record tells no
// tree, as without treeless login), several open the context chooser, none
// changes nothing, and a server that cannot be asked shows its error while the
// dialog stays usable.
TEST(LoginDialogUserLookup, leavingTheUserNameLooksTheUserUpInTheDirectory) {
    struct Case {
        const char* name;
        const char* user;
        bool serverStopped;
        const char* tree;
        const char* context;
        int chooserRows; // 0: the chooser stays hidden
        int errors;
        // When off, each record's tree is "UNDEFINED TREE", so a single record fills only the
        // context.
        bool treelessLogin = true; // off: every record's tree is "UNDEFINED TREE"
    };
    const Case cases[] = {
        {"no record", "nobody", false, "KEEP", "keep", 0, 0},
        {"one record", "alice", false, "ACME", "ou=Sales.o=ACME", 0, 0},
        {"one record without its tree", "alice", false, "KEEP", "ou=Sales.o=ACME", 0, 0, false},
        {"two records", "bob", false, "KEEP", "keep", 2, 0},
        {"the server stopped", "alice", true, "KEEP", "keep", 0, 1},
    };
    // One directory server and one dialog serve every case. The stopped-server case comes last
    // because nothing restarts slapd.
    tvctest::SlapdServer slapd;
    tvctest::LoginDialogFixture fixture;
    lookUpUsersIn(slapd, fixture.station.home());
    frmLoginImpl* dialog = fixture.dialog;
    dialog->show();
    dialog->setAdvanced(true);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto* userBox = fixture.widget<QComboBox>("LineEdit_UserName");
    frmSelectContextImpl* chooser = fixture.engine.getfrmSelectContextImpl();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.modal.clear();
        chooser->hide();
        dialog->setTreeString("KEEP");
        fixture.widget<QComboBox>("ComboBox_Context")->setEditText("keep");
        vkIniRegister settings;
        settings.setLocation(fixture.station.home() + "/.tarvex/tvc");
        // Written before each case, with an empty value turning treeless login off, so one case's
        // setting never carries into the next.
        settings.setItemByPath("LdapConf.ini", "Main", "EnableLDAPTreelessLogin", c.treelessLogin ? "1" : "");
        settings.sync();
        if (c.serverStopped)
            slapd.stop();
        // The lookup runs when focus leaves the user name, so the box must really own the focus
        // before typing.
        userBox->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return userBox->hasFocus(); }, 2000));
        userBox->lineEdit()->clear();
        QTest::keyClicks(userBox->lineEdit(), c.user);
        // Tab takes the focus out of the user name and triggers the lookup. The checks follow at
        // once, so its effects are expected to be in place when keyClick returns.
        QTest::keyClick(userBox->lineEdit(), Qt::Key_Tab);
        ASSERT_FALSE(userBox->hasFocus());

        EXPECT_EQ(fixture.text("ComboBox_Tree").toStdString(), c.tree);
        EXPECT_EQ(fixture.text("ComboBox_Context").toStdString(), c.context);
        EXPECT_EQ(chooser->isVisible(), c.chooserRows > 0);
        if (c.chooserRows > 0) {
            EXPECT_EQ(chooser->listView_Context()->topLevelItemCount(), c.chooserRows);
        }
        // Only boxes of the error kind are counted.
        int errors = 0;
        for (const tvctest::ShownDialog& shown : fixture.modal.shown())
            errors += shown.kind == "error";
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(dialog->isVisible());
    }
}

// A directory server that knows alice in two contexts: a lookup of her opens the chooser.
std::string aliceInTwoContexts() {
    return std::string(tvctest::SlapdServer::defaultLdif()) + R"(
dn: cn=alice,ou=Lab,ou=Dev,o=ACME
objectClass: inetOrgPerson
cn: alice
sn: Lab
)";
}

// The lookup is for a user who moves on inside the dialog. Return that logs in and
// Escape that closes the dialog take the focus out of the user name only because the
// dialog goes, and another window that takes the activation takes it only for a
// while: none of them looks the user up, so no chooser and no error box turns up
// on its own, whether the directory server answers or not.
TEST(LoginDialogUserLookup, leavingTheDialogFromTheUserNameLooksNothingUp) {
    // Each case changes only how the focus leaves the user name and whether the server is running.
    struct Case {
        const char* name;
        Qt::Key key; // Qt::Key_unknown: another window is activated instead
        bool serverStopped;
    };
    const Case cases[] = {
        {"Return logs in", Qt::Key_Return, false},
        {"Escape closes", Qt::Key_Escape, false},
        {"Return logs in, the server stopped", Qt::Key_Return, true},
        {"Escape closes, the server stopped", Qt::Key_Escape, true},
        {"another window takes the activation", Qt::Key_unknown, false},
        {"another window takes the activation, the server stopped", Qt::Key_unknown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory server and dialog for each case, because Return logs in and Escape
        // closes the dialog.
        tvctest::SlapdServer slapd(aliceInTwoContexts());
        tvctest::LoginDialogFixture fixture;
        lookUpUsersIn(slapd, fixture.station.home());
        frmLoginImpl* dialog = fixture.dialog;
        dialog->setLoginOption("rd", ""); // no login scripts
        dialog->show();
        ASSERT_TRUE(tvctest::activate(*dialog));
        dialog->setTreeString("ACME");
        fixture.widget<QComboBox>("ComboBox_Context")->setEditText("Sales.Acme");
        fixture.widget<QLineEdit>("LineEdit_Password")->setText("alice-pw");
        auto* userBox = fixture.widget<QComboBox>("LineEdit_UserName");
        userBox->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return userBox->hasFocus(); }, 2000));
        userBox->lineEdit()->clear();
        QTest::keyClicks(userBox->lineEdit(), "alice");
        // Stopping after typing but before leaving means any lookup would hit a dead server and
        // show an error box, which must not happen.
        if (c.serverStopped)
            slapd.stop();

        QWidget other;
        if (c.key == Qt::Key_unknown) {
            other.show();
            ASSERT_TRUE(tvctest::activate(other));
        } else {
            // The key goes to whatever holds the focus, which is the user name box.
            QTest::keyClick(QApplication::focusWidget(), c.key);
        }
        // Lets pending events run, so a lookup fired late would have shown its chooser or error by
        // now.
        QTest::qWait(100);

        EXPECT_FALSE(fixture.engine.getfrmSelectContextImpl()->isVisible());
        EXPECT_TRUE(fixture.modal.shown().empty()) << fixture.modal.shown().front().text;
        EXPECT_EQ(fixture.text("ComboBox_Context"), "Sales.Acme");
        const bool loggedIn = c.key == Qt::Key_Return;
        // The dialog stays visible only when another window took the activation; Return logs in
        // and hides it, and Escape closes it.
        EXPECT_EQ(dialog->isVisible(), c.key == Qt::Key_unknown);
        EXPECT_EQ(fixture.station.loggedName("ACME"), loggedIn ? "alice.Sales.Acme" : "");

        // Only with the server still running: Tab after returning does look the user up and opens
        // the chooser with both of alice's records, so the lookup was merely not fired when the
        // window lost activation.
        if (c.key == Qt::Key_unknown && !c.serverStopped) {
            // Back in the dialog the user name has the focus again, and Tab leaves it as before.
            other.hide();
            ASSERT_TRUE(tvctest::activate(*dialog));
            ASSERT_TRUE(QTest::qWaitFor([&] { return userBox->hasFocus(); }, 2000));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(fixture.engine.getfrmSelectContextImpl()->isVisible());
            EXPECT_EQ(fixture.engine.getfrmSelectContextImpl()->listView_Context()->topLevelItemCount(), 2);
        }
    }
}

} // namespace
