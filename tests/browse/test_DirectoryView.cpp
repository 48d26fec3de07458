// The local directory view against a real folder tree in a temporary folder:
// lazy reading, paths, setDir, the drag it starts, the drops it reports and the
// folder that opens under a hovering drag.
#include "Directory.h"
#include "DirectoryView.h"
#include "FileItem.h"
#include "browseTestSupport.h"
#include "tvcTestSupport.h"
#include "vkModal.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using tvctest::TempDir;
namespace fs = std::filesystem;

namespace {

// root/ alpha/{sub/, inner.txt, .secret/}  Beta/  .hidden/  .hiddenfile  charlie.txt
//       link -> charlie.txt  dlink -> alpha
class FolderTree {
public:
    // root is built from m_dir's path, which works only because m_dir is declared above root and
    // so is constructed first.
    FolderTree() : root(QString::fromStdString(m_dir.path())) {
        const fs::path r = m_dir.path();
        fs::create_directories(r / "alpha" / "sub");
        fs::create_directories(r / "alpha" / ".secret");
        fs::create_directories(r / "Beta");
        fs::create_directories(r / ".hidden");
        tvctest::writeFile((r / "alpha" / "inner.txt").string(), "x");
        tvctest::writeFile((r / ".hiddenfile").string(), "x");
        tvctest::writeFile((r / "charlie.txt").string(), "x");
        // Both link targets are relative, so they resolve inside root: link to charlie.txt and
        // dlink to alpha.
        fs::create_symlink("charlie.txt", r / "link");
        fs::create_directory_symlink("alpha", r / "dlink");
    }
    // The path of an entry, as the view's items name it.
    QString path(const QString& relative) const { return root + "/" + relative; }

private:
    // Must stay declared before root. Since it is constructed first, the temporary folder exists
    // before any entry is made in it.
    TempDir m_dir;

public:
    const QString root;
};

// Gives the texts of the direct children in one column, in the view's order.
QStringList childTexts(const QTreeWidgetItem* item, int column = 0) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(column);
    return texts;
}

// Looks only at direct children, matches column 0 exactly, and returns null when none matches.
QTreeWidgetItem* childNamed(const QTreeWidgetItem* item, const QString& name) {
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == name)
            return item->child(i);
    return nullptr;
}

// Gives the cache key of the pixmap in the decoration role, or 0 when there is none. Equal keys
// show that the item holds a copy of that very shared pixmap.
qint64 pictureOf(const QTreeWidgetItem* item, int column = 0) {
    const QVariant picture = item->data(column, Qt::DecorationRole);
    return picture.isValid() ? picture.value<QPixmap>().cacheKey() : 0;
}

// What one message box showed before it was closed.
struct ShownBox {
    // Counts every box shown; the other fields keep only the last box.
    int count = 0;
    QString caption;
    QString text;
    QStringList buttons;
};

class BoxWatch {
public:
    // Each dialog handed to the answer must be a QMessageBox, since the reference dynamic_cast
    // throws std::bad_cast otherwise. Its caption, text and button labels are recorded, then its
    // first button is clicked to close it.
    BoxWatch()
        : m_answer([this](QDialog& dialog) {
              auto& box = dynamic_cast<QMessageBox&>(dialog);
              ++shown.count;
              shown.caption = box.windowTitle();
              shown.text = box.text();
              shown.buttons.clear();
              for (QAbstractButton* button : box.buttons())
                  shown.buttons << button->text();
              box.buttons().front()->click();
          }) {}
    ShownBox shown;

private:
    vkModal::ScopedAnswer m_answer;
};

// Runs no drag loop: records what the drag carried and ends it as told.
class RecordingView : public DirectoryView {
public:
    using DirectoryView::DirectoryView;
    int drags = 0;
    QList<QUrl> urls;
    QObject* source = nullptr;
    Qt::DropAction ending = Qt::CopyAction;

protected:
    // Replaces the real drag loop, so no event loop runs. The drag's URLs and source are recorded,
    // and the action chosen in ending is returned as if the drop target had picked it.
    Qt::DropAction execDrag(QDrag& drag) override {
        ++drags;
        urls = drag.mimeData()->urls();
        source = drag.source();
        return ending;
    }
};

class DirectoryViewTest : public ::testing::Test {
protected:
    // The flag chooses a directories-only view. The view is shown so that items get geometry for
    // the mouse and drag tests.
    explicit DirectoryViewTest(bool dirsOnly = false) : view(nullptr, "dirs", dirsOnly) {
        view.resize(500, 600);
        view.show();
    }
    Directory* addTop(const QString& name) { return new Directory(&view, name); } // owned by the view
    Directory* openTop() {
        Directory* top = addTop(tree.root + "/");
        top->setOpen(true);
        return top;
    }

    // Declared before view, so the folder exists before the view reads it and is removed only
    // after the view is destroyed.
    FolderTree tree;
    RecordingView view;
};

// ---- lazy reading ---------------------------------------------------------------------------------------------------

struct ListingCase {
    bool dirsOnly;
    // Expected column 0 texts under the top item, with the matching column 1 kinds in kinds.
    QStringList names;
    QStringList kinds;
};

class ListingTest : public DirectoryViewTest, public ::testing::WithParamInterface<ListingCase> {
protected:
    // GetParam() is already available in the constructor, which lets each case build its view in
    // the right mode.
    ListingTest() : DirectoryViewTest(GetParam().dirsOnly) {}
};

TEST_P(ListingTest, topLevelListsByNameIgnoringCaseAndLevelsBelowListDirectoriesOnly) {
    Directory* top = addTop(tree.root + "/");
    EXPECT_EQ(top->childCount(), 0) << "nothing is read before the first opening";
    // The open marker shows even though nothing has been read yet.
    EXPECT_EQ(top->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    top->setOpen(true);
    EXPECT_TRUE(top->isExpanded());
    // Beta sorts between alpha and charlie.txt, so names are compared ignoring case. The hidden
    // entries at the top level are absent too.
    EXPECT_EQ(childTexts(top), GetParam().names);
    EXPECT_EQ(childTexts(top, 1), GetParam().kinds);

    auto* alpha = dynamic_cast<Directory*>(childNamed(top, "alpha"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->childCount(), 0);
    alpha->setExpanded(true); // as the user's click on the open marker does
    EXPECT_EQ(childTexts(alpha), QStringList{"sub"}) << "no file and no hidden folder below the top level";
}

// Directories only drops charlie.txt and link, but keeps dlink because its target is a folder.
INSTANTIATE_TEST_SUITE_P(
    DirectoriesOnlyOrNot, ListingTest,
    ::testing::Values(ListingCase{false,
                                  {"alpha", "Beta", "charlie.txt", "dlink", "link"},
                                  {"Directory", "Directory", "File", "Directory", "Symbolic Link"}},
                      ListingCase{true, {"alpha", "Beta", "dlink"}, {"Directory", "Directory", "Directory"}}));

// delta is created after the first read, so it shows whether a later opening reads the folder
// again.
TEST_F(DirectoryViewTest, directoryIsReadOnceAndKeepsItsChildrenWhenClosed) {
    Directory* top = openTop();
    fs::create_directory(tree.path("delta").toStdString());
    top->setOpen(false);
    EXPECT_FALSE(top->isExpanded());
    // Closing keeps the five children already read.
    EXPECT_EQ(top->childCount(), 5);
    top->setOpen(true);
    EXPECT_EQ(childNamed(top, "delta"), nullptr) << "read again on the second opening";

    // A fresh item for the same folder reads the disk and does see delta.
    Directory* fresh = addTop(tree.root + "/");
    fresh->setOpen(true);
    EXPECT_NE(childNamed(fresh, "delta"), nullptr);
}

// The top item is open and so shows the open folder; alpha, not yet opened, shows the closed one.
TEST_F(DirectoryViewTest, picturesFollowOpeningAndKind) {
    Directory* top = openTop();
    EXPECT_EQ(pictureOf(top), DirectoryView::folderOpen()->cacheKey());
    auto* alpha = dynamic_cast<Directory*>(childNamed(top, "alpha"));
    EXPECT_EQ(pictureOf(alpha), DirectoryView::folderClosed()->cacheKey());
    alpha->setOpen(true);
    EXPECT_EQ(pictureOf(alpha), DirectoryView::folderOpen()->cacheKey());
    alpha->setOpen(false);
    EXPECT_EQ(pictureOf(alpha), DirectoryView::folderClosed()->cacheKey());
    EXPECT_EQ(pictureOf(childNamed(top, "charlie.txt")), DirectoryView::fileNormal()->cacheKey());
    EXPECT_EQ(pictureOf(alpha, 1), 0) << "a picture in column 0 only";
    // The locked picture is not checked on any item here, so only its 16 by 16 size is tested.
    EXPECT_EQ(DirectoryView::folderLocked()->size(), QSize(16, 16));
}

// Beta is removed after its parent listed it but before its own first opening.
TEST_F(DirectoryViewTest, directoryGoneBeforeItsOpeningBecomesUnreadableAndStaysClosed) {
    Directory* top = openTop();
    auto* beta = dynamic_cast<Directory*>(childNamed(top, "Beta"));
    ASSERT_TRUE(beta->isReadable());
    tvctest::removeTree(tree.path("Beta").toStdString());

    // The failed read leaves Beta collapsed, marked unreadable, and without an open marker.
    beta->setOpen(true);
    EXPECT_FALSE(beta->isExpanded());
    EXPECT_FALSE(beta->isReadable());
    EXPECT_EQ(beta->text(1), "Unreadable Directory");
    EXPECT_EQ(beta->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

    // Once a folder is unreadable, a later expand request is refused as well.
    beta->setExpanded(true); // the user's attempt
    EXPECT_FALSE(beta->isExpanded());
}

TEST_F(DirectoryViewTest, unreadableDirectoryBelowAnotherIsShownLocked) {
    // Permission bits do not stop root, so the locked case cannot arise when running as root.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every directory";
    fs::permissions(tree.path("alpha/sub").toStdString(), fs::perms::none);
    Directory* top = openTop();
    auto* alpha = dynamic_cast<Directory*>(childNamed(top, "alpha"));
    alpha->setOpen(true);
    auto* sub = dynamic_cast<Directory*>(childNamed(alpha, "sub"));
    EXPECT_EQ(pictureOf(sub), DirectoryView::folderLocked()->cacheKey());
    EXPECT_EQ(sub->text(1), "Unreadable Directory");
    // Restores access so the temporary folder can be removed afterwards.
    fs::permissions(tree.path("alpha/sub").toStdString(), fs::perms::owner_all);
}

// ---- paths ----------------------------------------------------------------------------------------------------------

TEST_F(DirectoryViewTest, itemPathAndAbsolutePathBelowTheRoot) {
    // None of these names exist on disk; paths come from the item chain alone. itemPath has no
    // trailing slash, while absolutePath adds one to a directory.
    Directory* root = addTop("/");
    auto* home = new Directory(root, "home"); // owned by the view
    auto* user = new Directory(home, "user");
    auto* file = new FileItem(user, "notes.txt", "File");
    const struct {
        QTreeWidgetItem* item;
        QString itemPath;
        QString absolutePath;
    } cases[] = {{root, "/", "/"}, {home, "/home", "/home/"}, {user, "/home/user", "/home/user/"}};
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryView::itemPath(c.item), c.itemPath);
        EXPECT_EQ(dynamic_cast<Directory*>(c.item)->absolutePath(), c.absolutePath);
    }
    EXPECT_EQ(DirectoryView::itemPath(file), "/home/user/notes.txt");

    // With no current item, the selected path is the empty string.
    EXPECT_EQ(view.getSelectedPath(), "");
    view.setCurrentItem(user);
    EXPECT_EQ(view.getSelectedPath(), "/home/user");
}

// Both path forms name the real folder, and the slash-ended one is accepted by the file system.
TEST_F(DirectoryViewTest, pathsOfRealEntriesNameThem) {
    Directory* top = openTop();
    auto* alpha = dynamic_cast<Directory*>(childNamed(top, "alpha"));
    alpha->setOpen(true);
    auto* sub = dynamic_cast<Directory*>(childNamed(alpha, "sub"));
    EXPECT_EQ(DirectoryView::itemPath(sub), tree.path("alpha/sub"));
    EXPECT_EQ(sub->absolutePath(), tree.path("alpha/sub/"));
    EXPECT_TRUE(fs::is_directory(sub->absolutePath().toStdString()));
}

// ---- setDir ---------------------------------------------------------------------------------------------------------

class SetDirTest : public DirectoryViewTest {
protected:
    // Every test starts from an open "/" item, the place setDir walks from, with tree.root being
    // an absolute path below it.
    SetDirTest() {
        root = addTop("/");
        root->setOpen(true);
    }
    Directory* root = nullptr;
};

TEST_F(SetDirTest, opensEachPartAndMakesTheLastCurrent) {
    // Every item from the current one up to the top must be expanded.
    view.setDir(tree.path("alpha/sub"));
    ASSERT_NE(view.currentItem(), nullptr);
    EXPECT_EQ(view.getSelectedPath(), tree.path("alpha/sub"));
    for (QTreeWidgetItem* item = view.currentItem(); item != nullptr; item = item->parent())
        EXPECT_TRUE(item->isExpanded()) << DirectoryView::itemPath(item).toStdString();

    // A second path closes what the first one opened.
    QTreeWidgetItem* alpha = view.currentItem()->parent();
    view.setDir(tree.path("Beta"));
    EXPECT_EQ(view.getSelectedPath(), tree.path("Beta"));
    EXPECT_FALSE(alpha->isExpanded());
}

TEST_F(SetDirTest, missingPartLeavesTheCurrentItemAndOpensNothingFurther) {
    // Beta is made current first, so the test can tell whether a failing walk moves it.
    view.setDir(tree.path("Beta"));
    QTreeWidgetItem* beta = view.currentItem();
    // alpha has no Beta: the walk must not land on the Beta beside it.
    for (const QString& path : {tree.path("alpha/Beta"), QString("/no-such-folder-here/x")}) {
        view.setDir(path);
        EXPECT_EQ(view.currentItem(), beta) << path.toStdString();
    }
    // A path missing at its first part still closes everything the earlier walks opened, leaving
    // only the root expanded.
    view.setDir("/no-such-folder-here");
    for (QTreeWidgetItemIterator it(&view); *it != nullptr; ++it)
        if (*it != root) {
            EXPECT_FALSE((*it)->isExpanded()) << DirectoryView::itemPath(*it).toStdString();
        }
}

TEST_F(SetDirTest, emptyPathOrSlashClosesAllButTheFirstItemAndMakesItCurrent) {
    // An empty string and "/" behave the same; each starts from a deeply opened tree.
    for (const QString& path : {QString(""), QString("/")}) {
        view.setDir(tree.path("alpha/sub"));
        view.setDir(path);
        EXPECT_EQ(view.currentItem(), root) << '"' << path.toStdString() << '"';
        EXPECT_TRUE(root->isExpanded());
        for (QTreeWidgetItemIterator it(&view); *it != nullptr; ++it)
            if (*it != root) {
                EXPECT_FALSE((*it)->isExpanded()) << DirectoryView::itemPath(*it).toStdString();
            }
    }
}

// ---- choosing a folder ----------------------------------------------------------------------------------------------

TEST(DirectoryViewChoice, doubleClickOrReturnReportsTheFolderOnlyInADirectoriesOnlyView) {
    FolderTree tree;
    // The same three actions run in both modes: a double click, Return on the current item, and a
    // call with no item.
    for (const bool dirsOnly : {true, false}) {
        DirectoryView view(nullptr, "dirs", dirsOnly);
        auto* top = new Directory(&view, tree.root + "/"); // owned by the view
        top->setOpen(true);
        QSignalSpy chosen(&view, &DirectoryView::folderSelected);
        QTreeWidgetItem* alpha = childNamed(top, "alpha");
        // The signal is emitted directly instead of synthesising a mouse double click.
        emit view.itemDoubleClicked(alpha, 0);
        view.setCurrentItem(alpha);
        QTest::keyClick(&view, Qt::Key_Return);
        view.slotFolderSelected(nullptr);
        // A directories-only view reports alpha twice in its slash-ended form; the null call adds
        // nothing. The other view reports nothing at all.
        const QStringList expected = dirsOnly ? QStringList{tree.path("alpha/"), tree.path("alpha/")} : QStringList{};
        QStringList got;
        for (const auto& args : chosen)
            got << args.at(0).toString();
        EXPECT_EQ(got, expected) << "directories only: " << dirsOnly;
    }
}

// ---- starting a drag ------------------------------------------------------------------------------------------------

class DragTest : public DirectoryViewTest {
protected:
    DragTest() {
        top = openTop();
        // The window must be exposed before visualItemRect and mouse events match what is drawn.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // A point on the item's text, right of its open marker.
    QPoint onText(QTreeWidgetItem* item) {
        // Counts ancestors, so a child of the top item has depth 1. Its x is the column start plus
        // two indentations plus 8 pixels, which lands past its open marker on its text.
        int depth = 0;
        for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent())
            ++depth;
        return {view.header()->sectionViewportPosition(0) + view.indentation() * (depth + 1) + 8,
                view.visualItemRect(item).center().y()};
    }
    // A single move of the given distance to the right between press and release.
    void pressAndMove(QPoint from, int distance) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view.viewport(), from + QPoint(distance, 0));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, from + QPoint(distance, 0));
    }
    Directory* top = nullptr;
    BoxWatch boxes;
};

TEST_F(DragTest, dragCarriesTheItemPathAsAFileUri) {
    QTreeWidgetItem* file = childNamed(top, "charlie.txt");
    // Five pixels past the drag threshold, so a drag must start.
    pressAndMove(onText(file), QApplication::startDragDistance() + 5);
    ASSERT_EQ(view.drags, 1);
    ASSERT_EQ(view.urls.size(), 1);
    EXPECT_EQ(view.urls.front().toLocalFile(), tree.path("charlie.txt"));
    // The drag's source is the viewport that received the mouse, not the view itself.
    EXPECT_EQ(view.source, view.viewport());
    EXPECT_EQ(boxes.shown.count, 0) << "a copy needs no word";
}

TEST_F(DragTest, shortMovesAndPressesOnTheOpenMarkerStartNoDrag) {
    QTreeWidgetItem* alpha = childNamed(top, "alpha");
    // Moving exactly the threshold distance must not start a drag; it has to be exceeded.
    pressAndMove(onText(alpha), QApplication::startDragDistance());
    // Halfway across the indentation band in front of a top-level child, where alpha's open marker
    // is drawn.
    const QPoint marker(view.header()->sectionViewportPosition(0) + view.indentation() + view.indentation() / 2,
                        view.visualItemRect(alpha).center().y());
    pressAndMove(marker, QApplication::startDragDistance() + 5);
    EXPECT_EQ(view.drags, 0);
}

// The entry is deleted after it was listed, so uriListFor finds nothing to put in a drag and gives
// null.
TEST_F(DragTest, noDragForAnEntryThatIsGone) {
    QTreeWidgetItem* file = childNamed(top, "charlie.txt");
    fs::remove(tree.path("charlie.txt").toStdString());
    pressAndMove(onText(file), QApplication::startDragDistance() + 5);
    EXPECT_EQ(view.drags, 0);
    EXPECT_EQ(DirectoryView::uriListFor(file), nullptr);
}

TEST_F(DragTest, dragEndingAsAMoveOnlySaysDeletingIsNotImplemented) {
    // The recorded drag reports a move, which should only show a message and leave alpha on disk.
    view.ending = Qt::MoveAction;
    QTreeWidgetItem* alpha = childNamed(top, "alpha");
    pressAndMove(onText(alpha), QApplication::startDragDistance() + 5);
    ASSERT_EQ(boxes.shown.count, 1);
    EXPECT_EQ(boxes.shown.caption, "Drag source");
    EXPECT_EQ(boxes.shown.text, "Delete " + tree.path("alpha"));
    EXPECT_EQ(boxes.shown.buttons, QStringList{"Not implemented"});
    EXPECT_TRUE(fs::is_directory(tree.path("alpha").toStdString()));
}

// ---- drops and the hovering drag ------------------------------------------------------------------------------------

class DropTest : public DirectoryViewTest {
protected:
    DropTest() {
        top = openTop();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Two URIs separated by CRLF, the second holding an escaped space, so the report shows
        // whether the escape is kept.
        uris.setData("text/uri-list", "file:///tmp/one\r\nfile:///tmp/two%20words\r\n");
    }
    QPoint at(QTreeWidgetItem* item) { return view.visualItemRect(item).center(); }
    // Five pixels above the viewport's bottom; with five rows in a 600-pixel view, that point is
    // below every row.
    QPoint belowAllRows() { return {10, view.viewport()->height() - 5}; }
    // Each helper sends its event synchronously to the viewport, offers copy, move and link, and
    // says whether the view accepted it.
    bool enter(QPoint pos, const QMimeData* data = nullptr) {
        QDragEnterEvent event(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data ? data : &uris,
                              Qt::LeftButton, {});
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    }
    bool move(QPoint pos, const QMimeData* data = nullptr) {
        QDragMoveEvent event(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data ? data : &uris, Qt::LeftButton,
                             {});
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    }
    void leave() {
        QDragLeaveEvent event;
        QApplication::sendEvent(view.viewport(), &event);
    }
    bool drop(QPoint pos, Qt::DropAction action, const QMimeData* data = nullptr) {
        QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data ? data : &uris, Qt::LeftButton,
                         {});
        // The chosen action is what the drop report names.
        event.setDropAction(action);
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    }
    // The first QTimer child of the view, taken here to be the one that opens a folder under a
    // hovering drag.
    QTimer* openTimer() { return view.findChild<QTimer*>(); }

    Directory* top = nullptr;
    QMimeData uris;
    BoxWatch boxes;
};

TEST_F(DropTest, dropReportsActionUrisAndTargetWithoutTouchingAFile) {
    const struct {
        Qt::DropAction action;
        QString name;
    } cases[] = {
        {Qt::CopyAction, "Copy"}, {Qt::LinkAction, "Link"}, {Qt::MoveAction, "Move"}, {Qt::IgnoreAction, "Unknown"}};
    QTreeWidgetItem* beta = childNamed(top, "Beta");
    for (const auto& c : cases) {
        enter(at(beta));
        move(at(beta));
        EXPECT_TRUE(drop(at(beta), c.action)) << c.name.toStdString();
        EXPECT_EQ(boxes.shown.caption, "Drop target");
        // The report lists the action, each URI on its own line as received, then "To" and the
        // indented target path.
        EXPECT_EQ(boxes.shown.text,
                  c.name + "\n\nfile:///tmp/one\nfile:///tmp/two%20words\n\nTo\n\n   " + tree.path("Beta"));
        EXPECT_EQ(boxes.shown.buttons, QStringList{"Not implemented"});
        // A drop also stops any pending folder opening.
        EXPECT_FALSE(openTimer()->isActive());
    }
    EXPECT_EQ(boxes.shown.count, 4);
    // Beta is still empty, so the drop only reported and copied nothing.
    EXPECT_TRUE(fs::is_empty(tree.path("Beta").toStdString()));
}

TEST_F(DropTest, dropWithoutAUriListOrOutsideTheItemsIsRefused) {
    QMimeData text;
    text.setText("just text");
    // Data without a URI list is refused at entry and starts no wait.
    EXPECT_FALSE(enter(at(childNamed(top, "Beta")), &text));
    EXPECT_FALSE(openTimer()->isActive());
    EXPECT_FALSE(drop(at(childNamed(top, "Beta")), Qt::CopyAction, &text));
    // Even a URI list is refused below the rows, where no item is hit.
    EXPECT_FALSE(drop(belowAllRows(), Qt::CopyAction));
    EXPECT_EQ(boxes.shown.count, 0);
}

TEST_F(DropTest, hoveringOpensAFolderAfter750MsAndMovingOnRestartsTheWait) {
    QTreeWidgetItem* alpha = childNamed(top, "alpha");
    QTreeWidgetItem* beta = childNamed(top, "Beta");
    enter(at(alpha));
    EXPECT_TRUE(move(at(alpha)));
    // 400 ms is short of the 750 ms wait, so alpha must still be closed.
    QTest::qWait(400);
    EXPECT_FALSE(alpha->isExpanded());

    QElapsedTimer sinceMove;
    sinceMove.start();
    move(at(beta));
    EXPECT_TRUE(QTest::qWaitFor([&] { return beta->isExpanded(); }, 3000));
    // 700 rather than 750 leaves room for timer slack. A shorter wait would mean the timer kept
    // counting from alpha.
    EXPECT_GE(sinceMove.elapsed(), 700) << "the wait did not start again on the new folder";
    EXPECT_FALSE(alpha->isExpanded());
    // A single-shot wait: the timer stops once it has opened Beta.
    EXPECT_FALSE(openTimer()->isActive());
}

TEST_F(DropTest, movingOffTheItemsStopsTheWaitAndLeavingRestoresTheCurrentItem) {
    QTreeWidgetItem* charlie = childNamed(top, "charlie.txt");
    QTreeWidgetItem* alpha = childNamed(top, "alpha");
    view.setCurrentItem(charlie);
    enter(at(alpha));
    move(at(alpha));
    // The current item follows the drag.
    EXPECT_EQ(view.currentItem(), alpha) << "the item under the drag is selected";
    EXPECT_TRUE(openTimer()->isActive());
    // Moving off the rows is refused and cancels the pending opening.
    EXPECT_FALSE(move(belowAllRows()));
    EXPECT_FALSE(openTimer()->isActive());

    move(at(alpha));
    // Leaving stops the wait and gives back the item and selection that were current before the
    // drag.
    leave();
    EXPECT_FALSE(openTimer()->isActive());
    EXPECT_EQ(view.currentItem(), charlie);
    EXPECT_TRUE(charlie->isSelected());
    // Gives a late timer a chance to fire, to show that alpha really stays closed.
    QTest::qWait(50);
    EXPECT_FALSE(alpha->isExpanded());
}

} // namespace
