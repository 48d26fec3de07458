// The local directory chooser as the map dialog uses it: browsing opens the
// tree down to the dialog's local path, Ok hands the current directory back
// into that field, Close hands nothing back; the tree is read anew each time.
#include "Directory.h"
#include "DirectoryView.h"
#include "FileItem.h"
#include "frmMountImpl.h"
#include "frmSelectDirectoryImpl.h"
#include "guiMountEngine.h"
#include "simnetFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the local directory chooser through the map dialog that owns it. The fixture builds the
// mount engine's form, takes the form's chooser, and writes one file so that a two-level directory
// exists under a temporary folder. Each test sets the dialog's local path and opens the chooser as
// browsing does. It then acts on the tree, presses Ok or Close, and reads the dialog's local field
// back. The last test builds a chooser on its own and watches its selection signal instead of a
// field.
class LocalChooserTest : public ::testing::Test {
protected:
    // mount and chooser are taken from engine in the initializer list, which works because both
    // are declared after engine. The file is written in the body, once every member exists, and
    // its path makes maps/team a real directory for the browse tests.
    LocalChooserTest() : mount(engine.getMountForm()), chooser(mount->getSelectDirectory()) {
        tvctest::writeFile(folder.path() + "/maps/team/notes.txt", "n");
    }
    // Looks the field up by object name each time. findChild gives null if no widget has that
    // name, so a renamed field breaks here rather than in an expectation.
    QString local() const { return mount->findChild<QLineEdit*>("LineEdit_Local")->text(); }
    // The chooser builds its tree from the dialog's local path, so setLocalPath has to run before
    // onMoreLocal.
    void browse(const QString& from) {
        mount->setLocalPath(from);
        mount->onMoreLocal();
    }
    // folder.path() is a std::string; it is converted so it can be compared with the QString
    // values of the fields.
    QString base() const { return QString::fromStdString(folder.path()); }

    tvctest::SimNet net;
    tvctest::TempDir home;
    // Members are built in declaration order, so HOME already points at the empty temporary
    // directory when engine is constructed below.
    tvctest::ScopedEnv homeEnv{"HOME", home.path().c_str()};
    tvctest::TempDir folder;
    guiMountEngine engine;
    frmMountImpl* mount;
    frmSelectDirectoryImpl* chooser;
};

// Before any browse the tree has no items at all, because it is only filled when the dialog opens
// the chooser.
TEST_F(LocalChooserTest, isATopLevelWindowWithItsTextsThatStartsEmpty) {
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->parentWidget(), nullptr);
    EXPECT_FALSE(chooser->isModal());
    EXPECT_EQ(chooser->windowTitle(), "Select Local Directory");
    EXPECT_EQ(chooser->findChild<QPushButton*>("PushButton_Ok")->text(), "&Ok");
    EXPECT_EQ(chooser->findChild<QPushButton*>("PushButton_Close")->text(), "&Close");
    EXPECT_FALSE(chooser->directoryView()->showDirsOnly());
    EXPECT_EQ(chooser->directoryView()->topLevelItemCount(), 0);
}

TEST_F(LocalChooserTest, okHandsTheCurrentDirectoryBackWithoutATrailingSlash) {
    struct Case {
        const char* name;
        QString from;                               // the map dialog's local path when browsing
        std::function<void(DirectoryView&)> choose; // what the user does in the chooser
        QString expected;                           // the local path afterwards
    };
    const QString team = base() + "/maps/team";
    // No case chooses anything in the tree, so Ok returns the starting path in its normalised
    // form. team plus "/" comes back as team, and "" comes back as "/". A path whose last two
    // parts do not exist comes back whole.
    const Case cases[] = {
        {"an existing directory", team, nullptr, team},
        {"the same with a trailing slash", team + "/", nullptr, team},
        {"an empty path", "", nullptr, "/"},
        {"a path of which only a leading part exists", base() + "/maps/gone/deeper", nullptr,
         base() + "/maps/gone/deeper"},
    };
    // All cases share one fixture, so each browse must rebuild the tree that the previous Ok
    // emptied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browse(c.from);
        ASSERT_TRUE(chooser->isVisible());
        DirectoryView& view = *chooser->directoryView();
        // Whatever the starting path, the tree has exactly one top item, the file-system root "/",
        // and that item is already expanded.
        ASSERT_EQ(view.topLevelItemCount(), 1);
        EXPECT_EQ(view.topLevelItem(0)->text(0), "/");
        EXPECT_TRUE(view.topLevelItem(0)->isExpanded());
        if (c.choose)
            c.choose(view);
        chooser->findChild<QPushButton*>("PushButton_Ok")->click();
        EXPECT_FALSE(chooser->isVisible());
        // Emptying the tree on Ok is what lets the next case's browse find a single fresh top
        // item.
        EXPECT_EQ(view.topLevelItemCount(), 0) << "the tree is read anew next time";
        EXPECT_EQ(local(), c.expected);
    }
}

// A file made current in the tree does not become the mount point. After Ok the local path stays
// at base(), the directory that was browsed.
TEST_F(LocalChooserTest, aFileIsNoMountPoint) {
    browse(base());
    DirectoryView& view = *chooser->directoryView();
    // The top-level item lists files too; one is made current.
    auto* file = new FileItem(view.topLevelItem(0), "notes.txt", "File"); // owned by the view
    // The file hangs directly under the "/" item. Taking its name or its parent as the result
    // would give a path other than base(), which the expectation below rules out.
    view.setCurrentItem(file);
    chooser->findChild<QPushButton*>("PushButton_Ok")->click();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(local(), base());
}

// Browsing to a nested path makes that directory the current item and expands its parent, and
// getSelectedPath gives the full path back.
TEST_F(LocalChooserTest, theTreeOpensDownToTheLocalPath) {
    browse(base() + "/maps/team");
    DirectoryView& view = *chooser->directoryView();
    ASSERT_NE(view.currentItem(), nullptr);
    EXPECT_EQ(view.getSelectedPath(), base() + "/maps/team");
    EXPECT_TRUE(view.currentItem()->parent()->isExpanded());
}

// Close hides the chooser and empties the tree the same way Ok does, but the dialog's local field
// keeps the path that was browsed.
TEST_F(LocalChooserTest, closeLeavesTheLocalPathAndEmptiesTheTree) {
    browse(base() + "/maps");
    chooser->findChild<QPushButton*>("PushButton_Close")->click();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(chooser->directoryView()->topLevelItemCount(), 0);
    EXPECT_EQ(local(), base() + "/maps");
}

// With no map dialog attached, the chooser's result can only be seen through onDirectorySelected,
// which the QSignalSpy records.
TEST(LocalChooser, onItsOwnOkHandsTheDirectoryOnAndCloseHandsNothingOn) {
    tvctest::TempDir folder;
    tvctest::writeFile(folder.path() + "/maps/team/notes.txt", "n");
    const QString team = QString::fromStdString(folder.path()) + "/maps/team";
    frmSelectDirectoryImpl chooser("", false, {});
    QSignalSpy selected(&chooser, &frmSelectDirectoryImpl::onDirectorySelected);
    struct Case {
        const char* button;
        QList<QList<QVariant>> expected; // what was handed on, one row per Ok
    };
    const Case cases[] = {
        {"PushButton_Ok", {{team}}},
        {"PushButton_Close", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each round clears the spy and hides, then shows, the chooser, so it starts visible with
        // no recorded emissions. setDir then points the tree at team.
        selected.clear();
        chooser.hide();
        chooser.show();
        chooser.setDir(team);
        QTest::mouseClick(chooser.findChild<QPushButton*>(c.button), Qt::LeftButton);
        EXPECT_FALSE(chooser.isVisible());
        // QSignalSpy is a list of argument lists. Ok gives one emission whose single argument is
        // team, and Close gives none.
        EXPECT_EQ(QList<QList<QVariant>>(selected), c.expected);
    }
}

} // namespace
