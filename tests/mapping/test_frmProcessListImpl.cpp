// The list of processes that keep a mapping busy: parsing the usage listing,
// and killing real child processes that work inside a real mapping.
#include "frmProcessListImpl.h"
#include "guiMountEngine.h"
#include "krnMountEngine.h"
#include "mappingTestSupport.h"
#include "returnKey.h"
#include "tvcPathUsers.h"
#include "tvcToolTip.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using tvctest::BusyChild;
using tvctest::MappingWorkstation;
using tvctest::ModalScript;

// Each row becomes "process|pid|owner|description", so a whole list can be compared with one
// QStringList.
QStringList rowTexts(frmProcessListImpl& list) {
    auto* view = list.findChild<QTreeWidget*>("ListView_Processes");
    QStringList rows;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = view->topLevelItem(i);
        rows << row->text(0) + "|" + row->text(1) + "|" + row->text(2) + "|" + row->text(3);
    }
    return rows;
}

class ProcessList : public ::testing::Test {
protected:
    void SetUp() override { station.loginAlice(); }
    frmProcessListImpl& list() { return *engine.getProcessListForm(); }
    QTreeWidget* view() { return list().findChild<QTreeWidget*>("ListView_Processes"); }
    QPushButton* button(const char* name) { return list().findChild<QPushButton*>(name); }

    MappingWorkstation station;
    tvctest::TempDir places;
    guiMountEngine engine;
};

TEST_F(ProcessList, readsOneRowPerProcessLineOfTheListing) {
    struct Case {
        const char* what;
        const char* listing;
        QStringList rows; // process|pid|owner|description
    };
    // The fourth listing has the path and the first process on one line, and a kernel line with no
    // pid; that line yields no row, so three lines give two rows.
    const std::vector<Case> cases = {
        {"one process",
         "                     USER        PID ACCESS COMMAND\n/home/u/G:\n"
         "                     root       4242 ..c.. bash\n",
         {"bash|4242|root|..c.."}},
        {"the header and the mount point alone",
         "                     USER        PID ACCESS COMMAND\n/home/u/G:\n",
         {}},
        {"nothing", "", {}},
        {"every flag, a writer and a user name with a dot and a dash",
         "/m:  j.doe-x  17 frcem vim\n  bob  18 F.... cp\n  root  19 kernel mount /m\n",
         {"vim|17|j.doe-x|frcem", "cp|18|bob|F...."}},
    };
    for (const Case& c : cases) {
        // The same form is filled again for each case, so every listing must replace the rows of
        // the previous one.
        list().fillProcessList(QString::fromUtf8(c.listing));
        EXPECT_EQ(rowTexts(list()), c.rows) << c.what;
        // Filling selects nothing, so Kill stays disabled whatever the listing.
        EXPECT_FALSE(button("PushButton_Kill")->isEnabled()) << c.what;
    }
}

TEST_F(ProcessList, showsTheChildThatWorksInTheMappingAndKillsIt) {
    krnMountEngine& mounts = *engine.getkrnMountEngine();
    // The real engine makes a real mapping here; BusyChild then starts a child that works inside
    // it, so the list has one real process to show.
    mounts.Mount("FS1", places.file("G"), "DATA:sales");
    BusyChild child(places.file("G"));

    engine.ShowProcessList(places.file("G"));
    ASSERT_TRUE(list().isVisible());
    const QStringList rows = rowTexts(list());
    ASSERT_EQ(rows.size(), 1) << rows.join(" / ").toStdString();
    EXPECT_EQ(view()->topLevelItem(0)->text(0), QString::fromStdString(tvcPathUsers::commandOf(child.pid())));
    EXPECT_EQ(view()->topLevelItem(0)->text(1), QString::number(child.pid()));
    // The owner is root because the test process, and so its child, runs as root.
    EXPECT_EQ(view()->topLevelItem(0)->text(2), "root");
    EXPECT_EQ(view()->topLevelItem(0)->text(3), "..c..");

    view()->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(button("PushButton_Kill")->isEnabled());
    view()->topLevelItem(0)->setSelected(false);
    EXPECT_FALSE(button("PushButton_Kill")->isEnabled()) << "deselecting disables Kill again";
    // QAbstractButton::click does nothing on a disabled button, so the row must survive.
    button("PushButton_Kill")->click();
    EXPECT_EQ(view()->topLevelItemCount(), 1) << "Kill with nothing selected does nothing";

    ModalScript dialogs;
    view()->topLevelItem(0)->setSelected(true);
    // The kill must end the child, drop its row and raise no box at all.
    button("PushButton_Kill")->click();
    EXPECT_TRUE(child.waitKilled());
    EXPECT_EQ(view()->topLevelItemCount(), 0);
    EXPECT_TRUE(dialogs.seen().empty());
    mounts.Unmount(places.file("G")); // no longer busy
}

// The user narrows the column of the program names with the mouse until a name is cut; the
// pointer resting on it shows the name whole.
TEST_F(ProcessList, aNameCutByANarrowedColumnShowsWholeWhereThePointerRests) {
    krnMountEngine& mounts = *engine.getkrnMountEngine();
    mounts.Mount("FS1", places.file("G"), "DATA:sales");
    BusyChild child(places.file("G"));
    engine.ShowProcessList(places.file("G"));
    ASSERT_TRUE(tvctest::activate(list()));
    const QString name = QString::fromStdString(tvcPathUsers::commandOf(child.pid()));
    ASSERT_EQ(view()->topLevelItemCount(), 1);
    const QModelIndex cell = view()->model()->index(0, 0);
    ASSERT_EQ(cell.data().toString(), name);
    ASSERT_FALSE(tvctest::isCut(*view(), cell));

    // The edge between the first two headers, dragged to the left.
    QHeaderView* header = view()->header();
    // The point is the last pixel of the first section, at mid height; the release point lies half
    // the section's width to its left, for example 199 and 99 for a section 200 wide starting at
    // 0.
    const QPoint edge(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2);
    const QPoint narrowed(edge.x() - header->sectionSize(0) / 2, edge.y());
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    // The drag moves in two steps, a short one and then to the final point, before the button is
    // released.
    QTest::mouseMove(header->viewport(), QPoint(edge.x() - 20, edge.y()));
    QTest::mouseMove(header->viewport(), narrowed);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, narrowed);
    ASSERT_TRUE(tvctest::isCut(*view(), cell)) << "the column is " << header->sectionSize(0) << " wide";

    EXPECT_EQ(tvctest::hoverCellToolTip(*view(), cell), name);
    // The list is hidden before the child is killed, and the child is killed directly so that the
    // mapping can then be removed.
    list().hide();
    ::kill(child.pid(), SIGKILL);
    EXPECT_TRUE(child.waitKilled());
    mounts.Unmount(places.file("G"));
}

TEST_F(ProcessList, aMountPointNobodyUsesShowsNoList) {
    // The mapping exists but no process works inside it.
    engine.getkrnMountEngine()->Mount("FS1", places.file("G"), "DATA:sales");
    try {
        engine.ShowProcessList(places.file("G"));
        ADD_FAILURE() << "nothing thrown";
    } catch (const guiMountEngine::Exception& e) {
        // The failure has code 0 and names the mount point in its text.
        EXPECT_EQ(e.getCode(), 0);
        EXPECT_EQ(e.getDescription(), "Cannot allocate processes using the filesystem " + places.file("G"));
    }
    EXPECT_FALSE(list().isVisible());
    // The form is fetched again after the failure and must be the same object.
    EXPECT_EQ(engine.getProcessListForm(), &list()) << "made once, kept afterwards";
}

TEST_F(ProcessList, killAllKeepsTheRowsThatCannotBeKilledAndShowsOneErrorEach) {
    BusyChild first(places.path());
    BusyChild third(places.path());
    // The child exits and is reaped at once, so its pid no longer names a live process when Kill
    // All runs.
    const pid_t gone = [] {
        const pid_t pid = ::fork();
        if (pid == 0)
            _exit(0);
        ::waitpid(pid, nullptr, 0);
        return pid;
    }();
    // The listing puts the dead pid between two live ones, so Kill All must go on past the failing
    // row.
    const std::string listing = "  root  " + std::to_string(first.pid()) + " ..c.. " +
                                tvcPathUsers::commandOf(first.pid()) + "\n  root  " + std::to_string(gone) +
                                " ..c.. ghost\n  root  " + std::to_string(third.pid()) + " ..c.. " +
                                tvcPathUsers::commandOf(third.pid()) + "\n";
    // An empty mount point is set, so Kill All works on the rows filled in below.
    list().setMountPoint("");
    list().fillProcessList(QString::fromStdString(listing));
    ModalScript dialogs;
    button("PushButton_KillAll")->click();
    EXPECT_TRUE(first.waitKilled());
    EXPECT_TRUE(third.waitKilled());
    // Only the row that could not be killed stays.
    EXPECT_EQ(rowTexts(list()), QStringList{"ghost|" + QString::number(gone) + "|root|..c.."});
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].kind, "error");
    EXPECT_EQ(dialogs.seen()[0].text, "Process ghost with pid " + QString::number(gone) + " does not exist");
}

TEST_F(ProcessList, refusesProcessIdsThatReachMoreThanOneProcess) {
    // 0 and negative ids signal process groups, 1 is the init process, the long number does not
    // fit in a pid_t, and the test's own pid would end the test itself.
    const std::vector<std::string> pids = {"0", "1", "99999999999", std::to_string(::getpid()), "-5"};
    for (const std::string& pid : pids) {
        list().fillProcessList(QString::fromStdString("  root  " + pid + " ..c.. prog\n"));
        // A negative pid is not read as a process line, so there is nothing to refuse.
        if (view()->topLevelItemCount() == 0)
            continue; // "-5" is no process line at all
        ModalScript dialogs;
        button("PushButton_KillAll")->click();
        EXPECT_EQ(view()->topLevelItemCount(), 1) << pid;
        ASSERT_EQ(dialogs.seen().size(), 1u) << pid;
        // Each refused pid must leave its row and raise exactly one box naming the program and the
        // pid as given.
        EXPECT_EQ(dialogs.seen()[0].text, QString::fromStdString("Cannot  kill a process prog with pid " + pid));
    }
}

TEST_F(ProcessList, aProcessOfAnotherUserNeedsTheRightsToKillIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    BusyChild child(places.path());
    list().setMountPoint("");
    list().fillProcessList(QString::fromStdString("  root  " + std::to_string(child.pid()) + " ..c.. " +
                                                  tvcPathUsers::commandOf(child.pid()) + "\n"));
    ModalScript dialogs;
    const uid_t nobody = 65534;
    // Real and effective ids become nobody so the kill of the root-owned child is refused, while
    // the saved root id lets the next line switch back.
    ASSERT_EQ(::setresuid(nobody, nobody, 0), 0);
    button("PushButton_KillAll")->click();
    ASSERT_EQ(::setresuid(0, 0, 0), 0);
    EXPECT_EQ(view()->topLevelItemCount(), 1);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_TRUE(dialogs.seen()[0].text.startsWith("Insufficient rights to kill a process "))
        << dialogs.seen()[0].text.toStdString();
}

} // namespace
