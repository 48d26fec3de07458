// The server directory view and the remote directory chooser against a
// simulated network: servers from the directory and the scan, volumes and
// directories loaded as items open, logging in on demand through the view's
// own login dialog, and the choice handed on as server and entry path.
#include "BRDirectoryView.h"
#include "browseTestSupport.h"
#include "frmExceptionImpl.h"
#include "frmLoginImpl.h"
#include "frmSelectBRDirBaseImpl.h"
#include "remoteTestSupport.h"
#include "viBRDirectory.h"
#include "viBRServer.h"
#include "viBRVolume.h"
#include "vkMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using tvctest::childNamed;
using tvctest::childTexts;

namespace {

class DirectoryViewTest : public ::testing::Test {
protected:
    // The engine is handed to the view before any fill. Members are destroyed in reverse order, so
    // the view goes before the engine it points at, and both go before the network.
    DirectoryViewTest() { view.setguiFileSystemEngine(&engine); }

    // A tree login to ACME only; it opens no connection to FS2, as a later test checks.
    void loginAlice() { station.loginTree("alice", "Acme", "alice-pw", "ACME"); }
    // Opens the item the way a click on its open marker does.
    static void open(QTreeWidgetItem* item) { item->setExpanded(true); }
    // Walks the names from the top level, opening each item found so that its children load before
    // the next name is looked up. The last item is opened too. At the first missing name it
    // returns nullptr; childNamed has already failed the test by then.
    QTreeWidgetItem* item(const QStringList& path) {
        QTreeWidgetItem* found = nullptr;
        for (const QString& name : path) {
            found = childNamed(view, found, name);
            if (found == nullptr)
                return nullptr;
            open(found);
        }
        return found;
    }

    tvctest::RemoteWorkstation station;
    guiFileSystemEngine engine;
    BRDirectoryView view;
};

// Which servers a fill lists, from the directory search of the logged-in
// trees and the scan, for each setting of service location and the scan flag.
TEST_F(DirectoryViewTest, theServerListFollowsServiceLocationTheScanFlagAndTheDirectorySearch) {
    struct Case {
        bool loggedIn, serviceLocation, scan;
        QStringList servers;
    };
    // Traced: not logged in, with service location on and no scan flag, the directory gives
    // nothing, so the scan's "fs1" and LONE are listed as found.
    const Case cases[] = {
        {false, true, false, {"fs1", "LONE"}},      // nothing from the directory: the scan fills in
        {false, false, true, {}},                   // no service location: never a scan
        {true, true, false, {"FS1", "FS2"}},        // the directory found servers: no scan
        {true, true, true, {"FS1", "FS2", "LONE"}}, // both, "fs1" known already as FS1
        {true, false, true, {"FS1", "FS2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "logged in " << c.loggedIn << " slp " << c.serviceLocation << " scan "
                                        << c.scan);
        // The fixture and its store persist across cases, so the login happens only while FS1 is
        // not yet at state 2; later logged-in cases reuse it.
        if (c.loggedIn && station.authenticationState("FS1") != 2)
            loginAlice();
        station.setServiceLocation(c.serviceLocation);
        view.setScanServers(c.scan);
        // Clearing first makes every fill start from an empty view.
        view.clear();
        view.ReinitServerList();
        EXPECT_EQ(childTexts(view), c.servers);
        // A fill must not leave a busy cursor behind.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(DirectoryViewTest, theServerFilterRestrictsTheListOnlyWhenEnabledWithoutShowAll) {
    loginAlice();
    // The filter is added while it is not enabled, so the first fill still lists both ACME
    // servers.
    view.addServerFilter("FS2");
    view.ReinitServerList();
    EXPECT_EQ(childTexts(view), QStringList({"FS1", "FS2"})) << "a filter that is not enabled changes nothing";

    view.clear();
    view.setServerFilterEnabled(true);
    view.setShowAllServers(false);
    view.ReinitServerList();
    EXPECT_EQ(childTexts(view), QStringList({"FS2"}));
}

TEST_F(DirectoryViewTest, knownServersCompareUpperCased) {
    // Names are compared upper-cased, so "fs1" matches "FS1" and "lone" matches "Lone".
    view.addKnownServers({"fs1", "Lone"});
    EXPECT_TRUE(view.isServerKnown("FS1"));
    EXPECT_TRUE(view.isServerKnown("lone"));
    EXPECT_FALSE(view.isServerKnown("FS2"));
    view.clearKnownServers();
    EXPECT_FALSE(view.isServerKnown("FS1"));
}

TEST_F(DirectoryViewTest, openingAServerListsItsVolumesOnceWithIconsAndServerNames) {
    loginAlice();
    view.ReinitServerList();
    QTreeWidgetItem* fs1 = childNamed(view, nullptr, "FS1");
    ASSERT_NE(fs1, nullptr);
    // Before opening, the server shows the open marker even though nothing under it has loaded.
    EXPECT_EQ(fs1->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << "before anything is known";

    open(fs1);
    EXPECT_TRUE(fs1->isExpanded());
    // Volumes are sorted by name, so DATA comes before SYS even though SYS is number 0 and DATA is
    // number 2.
    EXPECT_EQ(childTexts(view, fs1), QStringList({"DATA", "SYS"}));
    for (int i = 0; i < fs1->childCount(); ++i) {
        auto* volume = dynamic_cast<viBRVolume*>(fs1->child(i));
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->getServerName(), "FS1");
        EXPECT_EQ(volume->getItemType(), viBRDirectoryViewItem::VolumeItem);
        EXPECT_EQ(volume->icon(0).pixmap(16).toImage(), view.getVolumePixmap()->toImage());
    }
    EXPECT_EQ(static_cast<viBRVolume*>(fs1->child(0))->getVolume().getNumber(), 2); // DATA

    // Closing and reopening must not load again, or each volume would appear twice.
    fs1->setExpanded(false);
    open(fs1);
    EXPECT_EQ(childTexts(view, fs1), QStringList({"DATA", "SYS"})) << "reopening lists nothing twice";
}

TEST_F(DirectoryViewTest, directoriesLoadAsTheyOpenWithFolderIconsAndKeepTheirMarker) {
    loginAlice();
    view.ReinitServerList();
    QTreeWidgetItem* sys = item({"FS1", "SYS"});
    ASSERT_NE(sys, nullptr);
    // SYS also holds top.txt, which is left out because only directories become items.
    EXPECT_EQ(childTexts(view, sys), QStringList({"login", "public"})) << "files are not listed";

    QTreeWidgetItem* publicDir = item({"FS1", "SYS", "public"});
    EXPECT_EQ(childTexts(view, publicDir), QStringList({"a<i>b", "doc", "img"}));
    // Open directories show the open-folder icon; closing swaps in the closed one. Icons are
    // compared as 16-pixel images.
    EXPECT_EQ(publicDir->icon(0).pixmap(16).toImage(), view.getOpenFolderPixmap()->toImage());
    publicDir->setExpanded(false);
    EXPECT_EQ(publicDir->icon(0).pixmap(16).toImage(), view.getClosedFolderPixmap()->toImage());

    QTreeWidgetItem* data = item({"FS1", "DATA"});
    EXPECT_EQ(data->childCount(), 0);
    EXPECT_EQ(data->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << "an empty volume keeps its marker";
}

TEST_F(DirectoryViewTest, entryPathsOfEachKindOfItem) {
    loginAlice();
    view.ReinitServerList();
    struct Case {
        QStringList item;
        std::string server;
        QString path;
    };
    // A server alone gives an empty path; a volume ends in a colon; a directory adds its path with
    // a trailing slash.
    const Case cases[] = {
        {{"FS1"}, "FS1", ""},
        {{"FS1", "SYS"}, "FS1", "SYS:"},
        {{"FS1", "DATA"}, "FS1", "DATA:"},
        {{"FS1", "SYS", "public"}, "FS1", "SYS:public/"},
        {{"FS1", "SYS", "public", "doc"}, "FS1", "SYS:public/doc/"},
        {{"FS2", "MAIL"}, "FS2", "MAIL:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.join("/").toStdString());
        QTreeWidgetItem* chosen = item(c.item);
        ASSERT_NE(chosen, nullptr);
        view.setCurrentItem(chosen);
        EXPECT_EQ(view.getSelectedServer(), c.server);
        EXPECT_EQ(view.getSelectedPath(), c.path);
    }
    auto* doc = dynamic_cast<viBRDirectory*>(item({"FS1", "SYS", "public", "doc"}));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->getPath(), "public/doc/");
    EXPECT_EQ(doc->getVolume().getName(), "SYS");
    EXPECT_EQ(doc->getServer().getServerName(), "FS1");

    // With no current item, both the server and the path are empty.
    view.setCurrentItem(nullptr);
    EXPECT_EQ(view.getSelectedPath(), "");
    EXPECT_EQ(view.getSelectedServer(), "");
}

TEST_F(DirectoryViewTest, aServerOfTheLoggedInTreeIsEnteredWithThatIdentityWithoutADialog) {
    loginAlice();
    view.ReinitServerList();
    ASSERT_EQ(station.authenticationState("FS2"), -1) << "the tree login made no connection to FS2";
    QTreeWidgetItem* fs2 = childNamed(view, nullptr, "FS2");
    open(fs2);
    EXPECT_TRUE(fs2->isExpanded());
    EXPECT_EQ(childTexts(view, fs2), QStringList({"MAIL", "SYS"}));
    // Opening FS2 used the ACME identity, reached state 2 and showed no login dialog.
    EXPECT_EQ(station.authenticationState("FS2"), 2);
    EXPECT_FALSE(view.getLoginForm()->isVisible());
}

// Without any identity for the server's tree the view's own login dialog comes
// up preset to the server; the item opens once that login succeeds.
TEST_F(DirectoryViewTest, otherwiseTheLoginDialogComesUpAndTheServerOpensAfterTheLogin) {
    // Nobody is logged in, so LONE can only come from the scan.
    station.setServiceLocation(true);
    view.ReinitServerList();
    QTreeWidgetItem* lone = childNamed(view, nullptr, "LONE");
    ASSERT_NE(lone, nullptr);
    // Without an identity, opening leaves the item closed and empty and brings up the view's login
    // dialog.
    open(lone);
    EXPECT_FALSE(lone->isExpanded());
    EXPECT_EQ(lone->childCount(), 0);
    frmLoginImpl* login = view.getLoginForm();
    ASSERT_TRUE(login->isVisible());
    // The view remembers which item asked for the login, so it can open that item afterwards.
    EXPECT_EQ(view.getLoginCalledItem(), lone);
    EXPECT_EQ(login->findChild<QComboBox*>("ComboBox_Server")->currentText(), "LONE");
    EXPECT_FALSE(login->getSaveHistory());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    login->findChild<QComboBox*>("LineEdit_UserName")->setCurrentText("grace");
    login->findChild<QLineEdit*>("LineEdit_Password")->setText("grace-pw");
    login->findChild<QComboBox*>("ComboBox_Context")->setCurrentText("Globex");
    // OK runs the login; on success the view opens the item it remembered.
    login->findChild<QPushButton*>("PushButton_Ok")->click();

    // Any state of 1 or higher is accepted for the new connection.
    EXPECT_GE(station.authenticationState("LONE"), 1);
    EXPECT_TRUE(lone->isExpanded());
    EXPECT_EQ(childTexts(view, lone), QStringList({"VOL1"}));
}

// ROGUE is listed by GLOBEX's directory but names ACME as its tree: the ACME identity
// is not offered to it, although some logged-in tree lists it; the login dialog comes up.
TEST_F(DirectoryViewTest, aTreesIdentityIsOfferedOnlyToServersThatTreeLists) {
    loginAlice();
    station.loginTree("grace", "Globex", "grace-pw", "GLOBEX");
    view.ReinitServerList();
    QTreeWidgetItem* rogue = childNamed(view, nullptr, "ROGUE");
    ASSERT_NE(rogue, nullptr);
    // A login attempt on the server would use this up.
    station.net().store().addFault("LoginToFileServer", 0x89DE);
    open(rogue);
    EXPECT_FALSE(rogue->isExpanded());
    EXPECT_TRUE(view.getLoginForm()->isVisible());
    EXPECT_EQ(view.getLoginCalledItem(), rogue);
    EXPECT_TRUE(station.net().store().takeFault("LoginToFileServer").has_value()) << "an identity was offered";
    // Hidden so the dialog does not stay up past the test.
    view.getLoginForm()->hide();
}

TEST_F(DirectoryViewTest, aLoginThatEndsAfterTheItemsAreGoneOpensNothing) {
    view.ReinitServerList();
    open(childNamed(view, nullptr, "LONE"));
    ASSERT_NE(view.getLoginCalledItem(), nullptr);
    // Clearing deletes the items, so the view must also forget the item that asked for the login.
    view.clear();
    EXPECT_EQ(view.getLoginCalledItem(), nullptr);

    tvctest::ErrorDialogWatch errors;
    // A late result for LONE then finds no item: nothing opens, no error is shown and the view
    // stays empty.
    view.onBrowserLogin("LONE");
    EXPECT_EQ(errors.shown().count, 0);
    EXPECT_EQ(view.topLevelItemCount(), 0);
}

TEST_F(DirectoryViewTest, anUnreachableServerShowsTheErrorDialogAndStaysClosed) {
    loginAlice();
    view.ReinitServerList();
    QTreeWidgetItem* fs2 = childNamed(view, nullptr, "FS2");
    // Marking FS2 unreachable in the store makes the next connection to it fail.
    station.net().store().exec("UPDATE servers SET reachable = 0 WHERE name = 'FS2'");
    tvctest::ErrorDialogWatch errors;
    open(fs2);
    EXPECT_EQ(errors.shown().count, 1);
    EXPECT_EQ(errors.shown().code, 0x8847);
    // The error dialog is parented to the view.
    EXPECT_EQ(errors.shown().parent, &view);
    EXPECT_FALSE(fs2->isExpanded());
    EXPECT_FALSE(view.getLoginForm()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DirectoryViewTest, aFailingVolumeListingIsShownInACriticalBoxAndTheServerStaysOpen) {
    loginAlice();
    view.ReinitServerList();
    // The fault makes the volume listing fail once it reaches that call.
    station.net().store().addFault("OpenConnByRef", 0x8801);
    std::vector<std::pair<QString, QString>> boxes;
    // Each modal must be a critical message box; its title and text are recorded and its first
    // button closes it.
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        auto* box = dynamic_cast<vkMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        boxes.emplace_back(box->windowTitle(), box->text());
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        box->buttons().front()->click();
    });
    QTreeWidgetItem* fs1 = childNamed(view, nullptr, "FS1");
    open(fs1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().first, "Exception");
    EXPECT_EQ(boxes.front().second, "OpenConnByRef failed (injected)");
    // Unlike the unreachable case, the server stays open, with no children.
    EXPECT_TRUE(fs1->isExpanded());
    EXPECT_EQ(fs1->childCount(), 0);
}

// A listing that fails is shown once, when the item is opened, instead of passing for
// an empty volume or server; the item closes without a second message and lists again
// when it is opened again.
TEST_F(DirectoryViewTest, aFailingListingIsShownOnceAndTheItemListsAgainWhenReopened) {
    loginAlice();
    view.ReinitServerList();
    QTreeWidgetItem* fs1 = childNamed(view, nullptr, "FS1");
    QStringList boxes;
    QList<int> errors; // the codes the error dialog showed
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        if (auto* box = dynamic_cast<vkMessageBox*>(&dialog)) {
            boxes << box->windowTitle() + "|" + box->text();
            box->buttons().front()->click();
        } else if (auto* error = dynamic_cast<frmExceptionImpl*>(&dialog)) {
            // Only the low 16 bits are kept, so any higher bits in the code do not affect the
            // comparison.
            errors << (error->getException().getCode() & 0xFFFF);
            error->findChild<QPushButton*>("PushButton_Ok")->click();
        } else {
            ADD_FAILURE() << "an unexpected dialog";
            dialog.reject();
        }
    });

    // Every volume number of the server fails to read.
    for (int number = 0; number <= 254; ++number)
        station.net().store().addFault("getVolumeName " + std::to_string(number), 0x8801);
    // Faults are set for volume numbers 0 through 254, that is 255 of them, yet exactly one box
    // appears, naming the fault for 254.
    open(fs1);
    EXPECT_EQ(boxes, QStringList{"Exception|getVolumeName 254 failed (injected)"});
    EXPECT_EQ(fs1->childCount(), 0);
    // Closing shows no second message, and reopening lists the volumes.
    fs1->setExpanded(false);
    open(fs1);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(childTexts(view, fs1), QStringList({"DATA", "SYS"}));

    QTreeWidgetItem* sys = childNamed(view, fs1, "SYS");
    // A directory listing fault goes to the error dialog, not to a message box.
    station.net().store().addFault("getDirectoryList", 0x899C);
    open(sys);
    EXPECT_EQ(sys->childCount(), 0);
    EXPECT_EQ(errors, QList<int>{0x899C});
    sys->setExpanded(false);
    EXPECT_EQ(errors.size(), 1) << "closing shows nothing";
    open(sys);
    EXPECT_EQ(childTexts(view, sys), QStringList({"login", "public"}));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(DirectoryViewTest, setDirOpensThePathOnTheServerItNamesOrOnTheFirstServer) {
    loginAlice();
    struct Case {
        QString path;
        QString current; // the entry path made current; empty: nothing made current
    };
    // A path without a server is tried on the first server listed, FS1. A "\\SERVER\" prefix picks
    // that server whatever its case, and backslashes work as separators. A volume root, a missing
    // directory or an unknown server leaves nothing current.
    const Case cases[] = {
        {"SYS:public/doc", "SYS:public/doc/"},
        {"SYS:public/doc/", "SYS:public/doc/"},
        {"SYS:", ""},
        {"SYS:public/missing", ""},
        {"MAIL:inbox", ""}, // a volume of the second server, which the path does not name
        {"\\\\FS2\\MAIL:inbox", "MAIL:inbox/"},
        {"\\\\fs2\\MAIL:inbox\\", "MAIL:inbox/"},
        {"\\\\FS1\\SYS:public\\doc", "SYS:public/doc/"},
        {"\\\\NOWHERE\\SYS:public", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        view.clear();
        view.ReinitServerList();
        view.setDir(c.path);
        if (c.current.isEmpty()) {
            EXPECT_EQ(view.currentItem(), nullptr);
            continue;
        }
        ASSERT_NE(view.currentItem(), nullptr);
        EXPECT_EQ(view.getSelectedPath(), c.current);
        // The parent of the reached directory is opened; the directory itself is left closed.
        EXPECT_TRUE(view.currentItem()->parent()->isExpanded());
        EXPECT_FALSE(view.currentItem()->isExpanded()) << "the directory reached is not opened";
    }
}

TEST_F(DirectoryViewTest, itemsRefuseWhatDoesNotFitThem) {
    loginAlice();
    view.ReinitServerList();
    auto* doc = dynamic_cast<viBRDirectory*>(item({"FS1", "SYS", "public", "doc"}));
    ASSERT_NE(doc, nullptr);
    // A record that is not a directory is refused with an exception, and the item keeps its text.
    absFileSystemEntry file;
    file.setName("guide.txt");
    try {
        doc->setEntry(file);
        FAIL() << "a file record was taken";
    } catch (const viBRDirectory::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: entry.isDirectory() == true");
    }
    EXPECT_EQ(doc->text(0), "doc");

    // An item made directly under the view has no volume above it, so asking for its volume
    // throws.
    viBRDirectory orphan(&view);
    EXPECT_THROW(orphan.getVolume(), viBRDirectory::Exception);
    try {
        // An empty server name is refused with an assertion exception.
        view.getServerConnection("");
        FAIL();
    } catch (const BRDirectoryView::Exception& e) {
        EXPECT_EQ(e.getDescription(), "Assertion: !aServerName.empty()");
    }
}

// ---- the remote directory chooser ----

class RemoteChooserTest : public ::testing::Test {
protected:
    // Records every server and path the chooser hands on; each test starts logged in to ACME.
    RemoteChooserTest() {
        QObject::connect(&chooser, &frmSelectBRDirBaseImpl::onPathSelected,
                         [this](std::string server, std::string path) {
                             selected.emplace_back(std::move(server), std::move(path));
                         });
        station.loginTree("alice", "Acme", "alice-pw", "ACME");
    }
    // Controls are found by their object names in the form.
    QPushButton* ok() { return chooser.findChild<QPushButton*>("PushButton_Ok"); }
    QPushButton* cancel() { return chooser.findChild<QPushButton*>("PushButton_Cancel"); }
    QString shownText() { return chooser.findChild<QTextBrowser*>("textBrowser3")->toPlainText(); }
    BRDirectoryView& view() { return *chooser.directoryView(); }
    // The same walk as the view fixture's: opens each item found so that its children load.
    QTreeWidgetItem* item(const QStringList& path) {
        QTreeWidgetItem* found = nullptr;
        for (const QString& name : path) {
            found = childNamed(view(), found, name);
            if (found == nullptr)
                return nullptr;
            found->setExpanded(true);
        }
        return found;
    }

    tvctest::RemoteWorkstation station;
    frmSelectBRDirBaseImpl chooser;
    std::vector<std::pair<std::string, std::string>> selected;
};

TEST_F(RemoteChooserTest, startsHiddenWithTheFormsTexts) {
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_FALSE(chooser.isModal());
    EXPECT_EQ(chooser.windowTitle(), "Select Tarvex Directory");
    EXPECT_EQ(ok()->text(), "&Ok");
    EXPECT_EQ(cancel()->text(), "&Cancel");
    // OK starts disabled and the view empty; nothing is filled until the chooser is shown.
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_GE(chooser.width(), 600);
    EXPECT_EQ(view().topLevelItemCount(), 0);
    chooser.setFormCaption("Purge");
    EXPECT_EQ(chooser.windowTitle(), "Purge");
}

TEST_F(RemoteChooserTest, aVolumeChosenWithOkIsHandedOnOnceAndTheViewIsEmptied) {
    chooser.show();
    EXPECT_EQ(childTexts(view()), QStringList({"FS1", "FS2"}));
    EXPECT_TRUE(view().isEnabled());
    EXPECT_TRUE(cancel()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    view().setCurrentItem(item({"FS1"}));
    EXPECT_EQ(shownText(), "Server: FS1\n");
    // A server item is shown in the text but is not an entry path, so OK stays disabled.
    EXPECT_FALSE(ok()->isEnabled()) << "a server is no entry path";

    view().setCurrentItem(item({"FS1", "SYS"}));
    EXPECT_EQ(shownText(), "Server: FS1\nSYS:");
    ASSERT_TRUE(ok()->isEnabled());
    // OK hands the pair on once, hides the chooser and empties the view.
    ok()->click();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), std::make_pair(std::string("FS1"), std::string("SYS:")));
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(view().topLevelItemCount(), 0);
}

TEST_F(RemoteChooserTest, aDirectoryIsHandedOnWithItsTrailingSlash) {
    chooser.show();
    view().setCurrentItem(item({"FS1", "SYS", "public", "doc"}));
    ok()->click();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front().second, "SYS:public/doc/");
}

TEST_F(RemoteChooserTest, namesFromTheNetworkAreShownAsTextNotMarkup) {
    chooser.show();
    // The markup characters appear literally in the plain text, so the name was not read as
    // markup.
    view().setCurrentItem(item({"FS1", "SYS", "public", "a<i>b"}));
    EXPECT_EQ(shownText(), "Server: FS1\nSYS:public/a<i>b/");
}

TEST_F(RemoteChooserTest, okWithoutAnEntryPathNeitherHandsOnNorCloses) {
    chooser.show();
    // Right after showing, OK is enabled even though nothing is selected.
    ASSERT_TRUE(ok()->isEnabled()) << "enabled again after the fill, until the selection decides";
    // Called directly with no entry path chosen: nothing is handed on and the chooser stays open.
    chooser.onOkPressed();
    EXPECT_TRUE(selected.empty());
    EXPECT_TRUE(chooser.isVisible());
}

TEST_F(RemoteChooserTest, cancelHandsNothingOnAndTheNextShowingListsAgain) {
    chooser.show();
    item({"FS1", "SYS"});
    cancel()->click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(view().topLevelItemCount(), 0);

    // The GLOBEX login between showings adds LONE and ROGUE to the next fill, which shows that the
    // list is rebuilt.
    station.loginTree("grace", "Globex", "grace-pw", "GLOBEX");
    chooser.show();
    EXPECT_EQ(childTexts(view()), QStringList({"FS1", "FS2", "LONE", "ROGUE"}));
    EXPECT_EQ(childNamed(view(), nullptr, "FS1")->childCount(), 0) << "a fresh list, nothing opened";
}

TEST_F(RemoteChooserTest, showingAgainWhileShownKeepsTheListAndResetsTheSelectionText) {
    chooser.show();
    view().setCurrentItem(item({"FS1", "SYS"}));
    // A second show while the chooser is visible keeps the tree but clears the selection text and
    // disables OK.
    chooser.show();
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_EQ(shownText(), "");
    EXPECT_EQ(childNamed(view(), nullptr, "FS1")->childCount(), 2) << "the opened server is still there";
}

TEST_F(RemoteChooserTest, aListingFailureIsShownAndTheChooserStaysUsable) {
    // With no tree logins or connections left in the store, the fault on getServerList makes the
    // fill fail.
    station.net().store().exec("DELETE FROM tree_logins");
    station.net().store().exec("DELETE FROM connections");
    station.net().store().addFault("getServerList", 0x8847);
    tvctest::ErrorDialogWatch errors;
    chooser.show();
    EXPECT_EQ(errors.shown().count, 1);
    // The error dialog is parented to the chooser; afterwards the chooser's controls still work
    // and no busy cursor remains.
    EXPECT_EQ(errors.shown().parent, &chooser);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_TRUE(view().isEnabled());
    EXPECT_TRUE(cancel()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
