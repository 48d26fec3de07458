// The purge and salvage dialogs with their rename and progress dialogs, run the
// way a user runs them (modal boxes answered from inside their loops) against
// the simulated network.
#include "frmNewFileNameImpl.h"
#include "frmPurge.h"
#include "frmPurgeFileImpl.h"
#include "frmSalvage.h"
#include "guiConfirm.h"
#include "purgeSalvageTestSupport.h"
#include "qdsContext.h"
#include "tvcTestSupport.h"
#include "tvcTextLabel.h"
#include "tvcWrapLabel.h"
#include "vkModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

using pstest::Workbench;

// Answers every modal dialog of the run by its kind; records what was asked.
class User {
public:
    // By default a message box is rejected, a rename dialog rejected, a progress dialog left to
    // finish by itself, and any other dialog accepted. Tests replace these before the run.
    std::function<void(QMessageBox&)> onBox = [](QMessageBox& box) { box.reject(); };
    std::function<void(frmNewFileNameImpl&)> onRename = [](frmNewFileNameImpl& d) { d.reject(); };
    std::function<void(frmPurgeFileImpl&)> onProgress = [](frmPurgeFileImpl&) {};
    std::function<void(QDialog&)> onOther = [](QDialog& d) { d.accept(); };
    // The text of every message box, in the order they were asked.
    QStringList boxTexts;
    int renames = 0;
    int progressRuns = 0;
    int others = 0;

    // Every dialog handed to the hook is sorted by kind. Message boxes are found first by
    // qobject_cast, then rename and progress dialogs by dynamic_cast, and the rest go to onOther;
    // each kind is counted. The handlers are read at call time, so a test may swap them between
    // two runs on the same User.
    User()
        : m_answer([this](QDialog& dialog) {
              if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                  boxTexts << box->text();
                  onBox(*box);
              } else if (auto* rename = dynamic_cast<frmNewFileNameImpl*>(&dialog)) {
                  ++renames;
                  onRename(*rename);
              } else if (auto* progress = dynamic_cast<frmPurgeFileImpl*>(&dialog)) {
                  ++progressRuns;
                  onProgress(*progress);
              } else {
                  ++others;
                  onOther(dialog);
              }
          }) {}

private:
    vkModal::ScopedAnswer m_answer;
};

using pstest::press;

// A missing child fails the test with its object name and returns null.
template <class W> W* child(QWidget& parent, const char* name) {
    W* widget = parent.findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QStringList rowNames(frmPurgeSalvageBaseImpl& dialog) {
    QStringList names;
    QTreeWidget* list = dialog.getListView();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        names << list->topLevelItem(row)->text(0);
    return names;
}

// Every row with that name is selected and no other row stays selected.
void selectOnly(frmPurgeSalvageBaseImpl& dialog, const QString& name) {
    QTreeWidget* list = dialog.getListView();
    list->clearSelection();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(0) == name)
            list->topLevelItem(row)->setSelected(true);
}

// The status label's whole text, its prefix included.
QString status(QWidget& dialog) {
    return child<QLabel>(dialog, "TextLabel_Status")->text();
}

TEST(PurgeDialog, showListsPurgesTheSelectedFileAfterYesAndReadsTheListAgain) {
    Workbench bench;
    User user;
    user.onBox = [](QMessageBox& box) { press(box, "&Yes"); };
    frmPurge dialog(bench.thread.get());
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), "Purge Tarvex Directory Files");
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_Directory")->text(), "Directory: DATA:docs");
    // Zero-size files are hidden at first, so empty.txt is not listed; the first row is selected
    // when the dialog is shown.
    EXPECT_EQ(rowNames(dialog), (QStringList{"a.txt", "clash.txt"}));
    EXPECT_EQ(status(dialog), "Status: Found 2 items ");
    EXPECT_TRUE(dialog.getListView()->topLevelItem(0)->isSelected());
    EXPECT_TRUE(child<QPushButton>(dialog, "PushButton_File")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "PushButton_All")->isEnabled());
    // The Subdirectories button is shown in the purge dialog.
    EXPECT_TRUE(child<QPushButton>(dialog, "PushButton_Subdirectories")->isVisibleTo(&dialog));

    selectOnly(dialog, "clash.txt");
    // The click runs the question box and the progress dialog as modal loops, so everything after
    // it is checked once the run has ended.
    child<QPushButton>(dialog, "PushButton_File")->click();
    EXPECT_EQ(user.boxTexts,
              QStringList{
                  "Are you sure you want to purge files from this directory?\nPurged files will not be recoverable."});
    EXPECT_EQ(user.progressRuns, 1);
    // The progress dialog has closed and the check timer has stopped at the end message.
    EXPECT_FALSE(dialog.getProgressForm()->isVisible());
    EXPECT_FALSE(dialog.isCheckTimerActive());
    EXPECT_EQ(bench.deletedCount("clash.txt"), 0);
    EXPECT_EQ(bench.deletedCount("a.txt"), 1);
    // The list was read again after the run.
    EXPECT_EQ(rowNames(dialog), QStringList{"a.txt"});
    EXPECT_EQ(status(dialog), "Status: Found 1 items ");
}

TEST(PurgeDialog, noOrEscapeAtTheQuestionStartsNothing) {
    // Each way of not saying yes, including closing the box's window, must leave every deleted
    // file in place.
    const std::vector<std::pair<const char*, std::function<void(QMessageBox&)>>> answers = {
        {"no", [](QMessageBox& box) { press(box, "&No"); }},
        {"escape", [](QMessageBox& box) { box.reject(); }},
        {"window closed", [](QMessageBox& box) { box.close(); }},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        Workbench bench;
        User user;
        user.onBox = answer;
        frmPurge dialog(bench.thread.get());
        dialog.show();
        // One question per button gives three boxes and no progress dialog.
        for (const char* button : {"PushButton_File", "PushButton_All", "PushButton_Subdirectories"})
            child<QPushButton>(dialog, button)->click();
        EXPECT_EQ(user.boxTexts.size(), 3);
        EXPECT_EQ(user.progressRuns, 0);
        // The fixture's count of 5 deleted files is unchanged.
        EXPECT_EQ(bench.net.store().scalar("SELECT COUNT(*) FROM deleted_files").integer(), 5);
    }
}

TEST(PurgeDialog, purgeSubdirectoriesEmptiesTheWholeTree) {
    Workbench bench;
    User user;
    user.onBox = [](QMessageBox& box) { press(box, "&Yes"); };
    frmPurge dialog(bench.thread.get());
    dialog.show();
    // Purging subdirectories also removes the deleted files of subfolders, so the store is left
    // with none.
    child<QPushButton>(dialog, "PushButton_Subdirectories")->click();
    EXPECT_EQ(bench.net.store().scalar("SELECT COUNT(*) FROM deleted_files").integer(), 0);
    EXPECT_TRUE(rowNames(dialog).isEmpty());
    // With an empty list File and All are disabled, while Subdirectories stays enabled.
    EXPECT_FALSE(child<QPushButton>(dialog, "PushButton_File")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "PushButton_All")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "PushButton_Subdirectories")->isEnabled());
    EXPECT_EQ(status(dialog), "Status: Found 0 items ");
}

TEST(PurgeDialog, theZeroSizeBoxRereadsTheListAndIsOnAgainAtEveryShow) {
    Workbench bench;
    User user;
    frmPurge dialog(bench.thread.get());
    dialog.show();
    // Checked means zero-size files are hidden.
    QCheckBox* box = child<QCheckBox>(dialog, "checkBox_ShowEmptyFile");
    ASSERT_TRUE(box->isChecked());
    // Unchecking reads the list again at once, now with empty.txt.
    box->setChecked(false);
    EXPECT_EQ(rowNames(dialog), (QStringList{"a.txt", "empty.txt", "clash.txt"}));
    child<QPushButton>(dialog, "PushButton_Close")->click();
    EXPECT_FALSE(dialog.isVisible());
    // Showing again checks the box again, and the list is read without empty.txt.
    dialog.show();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(rowNames(dialog), (QStringList{"a.txt", "clash.txt"}));
}

TEST(PurgeDialog, aDirectoryThatCannotBeListedShowsTheErrorAndLeavesTheDialogOpen) {
    Workbench bench("DATA:docs/Beta");
    // The directory is removed before the dialog first reads it, so its listing fails.
    tvctest::removeTree(bench.volumeFile("docs/Beta"));
    User user;
    frmPurge dialog(bench.thread.get());
    dialog.show();
    // The error dialog is counted under others and accepted by default. The purge dialog itself
    // stays open with an empty list.
    EXPECT_EQ(user.others, 1); // the error dialog
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(rowNames(dialog).isEmpty());
}

// Runs a purge of every listed file whose first purge the server refuses, and
// answers the file-error question as told.
struct FileErrorCase {
    const char* name;
    bool withConfirm;
    std::function<void(QMessageBox&)> answer;
    long long aLeft;
    long long clashLeft;
};

TEST(PurgeDialog, aFailedFileIsAskedAboutThroughTheConfirmationInterface) {
    // Retry after the one injected failure purges both files, while Cancel or closing the box ends
    // the run with both left. Without a confirmation interface no question is shown: the failed
    // a.txt is skipped and the run goes on to purge clash.txt.
    const std::vector<FileErrorCase> cases = {
        {"retry", true, [](QMessageBox& box) { press(box, "&Retry"); }, 0, 0},
        {"cancel", true, [](QMessageBox& box) { press(box, "&Cancel"); }, 1, 1},
        {"box closed", true, [](QMessageBox& box) { box.reject(); }, 1, 1},
        {"no confirmation: skipped", false, nullptr, 1, 0},
    };
    for (const FileErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Workbench bench;
        guiConfirm confirm;
        if (c.withConfirm)
            bench.engine.setConfirm(&confirm);
        User user;
        frmPurge dialog(bench.thread.get());
        QStringList asked;
        // The progress box names the file asked about, not an older text.
        QStringList progressWhenAsked;
        user.onBox = [&](QMessageBox& box) {
            // The box titled "Tarvex Services" is the purge question before the run; every other
            // box is the file-error question.
            if (box.windowTitle() == "Tarvex Services")
                press(box, "&Yes");
            else {
                asked << box.windowTitle() + "|" + box.text();
                // Read while the question is open, to check that the progress box already names
                // a.txt.
                progressWhenAsked << child<QLabel>(*dialog.getProgressForm(), "textLabel_purgefile")->text();
                c.answer(box);
            }
        };
        dialog.show();
        bench.net.store().addFault("PurgeDeletedFile", 0x8996);
        child<QPushButton>(dialog, "PushButton_All")->click();
        EXPECT_EQ(asked, c.withConfirm ? QStringList{"Confirmation|Cannot proceed file DATA:docs\\a.txt\n"
                                                     "PurgeDeletedFile failed (injected)"}
                                       : QStringList{});
        EXPECT_EQ(progressWhenAsked, c.withConfirm ? QStringList{"Purging DATA:docs\\a.txt"} : QStringList{});
        EXPECT_EQ(bench.deletedCount("a.txt"), c.aLeft);
        EXPECT_EQ(bench.deletedCount("clash.txt"), c.clashLeft);
        EXPECT_FALSE(dialog.getProgressForm()->isVisible());
    }
}

// A file that keeps failing (the user may not erase here) can be skipped, or every
// failed file of the run can; the question says why the file failed.
TEST(PurgeDialog, aFileThatKeepsFailingCanBeSkippedAloneOrWithTheRestOfTheRun) {
    // Skip asks again for each of the three deleted files, empty.txt included. Skip All answers
    // the first question for the rest of the run.
    const std::vector<std::pair<QString, int>> cases = {{"&Skip", 3}, {"Skip &All", 1}};
    for (const auto& [button, questions] : cases) {
        SCOPED_TRACE(button.toStdString());
        Workbench bench;
        // Every trustee gets 0xDB with bit 0x10 cleared, 0xCB, which the question reports as no
        // right to purge, so every file fails every time.
        bench.net.store().exec("UPDATE trustees SET rights = ?1", {static_cast<long long>(0xDB & ~0x10)});
        guiConfirm confirm;
        bench.engine.setConfirm(&confirm);
        User user;
        QStringList asked;
        QStringList buttons;
        user.onBox = [&](QMessageBox& box) {
            if (box.windowTitle() == "Tarvex Services") {
                press(box, "&Yes");
                return;
            }
            asked << box.text();
            buttons.clear();
            // Only the buttons of the latest question are kept.
            for (QAbstractButton* b : box.buttons())
                buttons << b->text();
            press(box, button);
        };
        frmPurge dialog(bench.thread.get());
        dialog.show();
        child<QPushButton>(dialog, "PushButton_All")->click();
        ASSERT_EQ(asked.size(), questions);
        EXPECT_EQ(asked.front(),
                  "Cannot proceed file DATA:docs\\a.txt\nNo right to purge the deleted files of [DATA:docs]");
        EXPECT_EQ(buttons, (QStringList{"&Cancel", "&Skip", "Skip &All", "&Retry"}));
        EXPECT_EQ(user.others, 0) << "skipped files end the run as finished, not as failed";
        EXPECT_EQ(bench.deletedCount("a.txt"), 1);
        EXPECT_EQ(bench.deletedCount("clash.txt"), 1);
        EXPECT_EQ(bench.deletedCount("empty.txt"), 1);
        EXPECT_FALSE(dialog.getProgressForm()->isVisible());
    }
}

TEST(PurgeDialog, cancellingPartWayStopsBeforeTheNextFileAndTheProgressDialogWaitsForTheEnd) {
    // Three ways of cancelling from the progress dialog while the worker waits on a question.
    const std::vector<std::pair<const char*, std::function<void(frmPurgeFileImpl&)>>> ways = {
        {"Cancel button", [](frmPurgeFileImpl& p) { child<QPushButton>(p, "PushButton_Cancel")->click(); }},
        {"Escape", [](frmPurgeFileImpl& p) { p.reject(); }},
        {"window closed", [](frmPurgeFileImpl& p) { p.close(); }},
    };
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        Workbench bench;
        guiConfirm confirm;
        bench.engine.setConfirm(&confirm);
        User user;
        frmPurge dialog(bench.thread.get());
        bool stayedOpen = false;
        bool cancelGreyed = false;
        user.onBox = [&](QMessageBox& box) {
            if (box.windowTitle() == "Tarvex Services") {
                press(box, "&Yes");
                return;
            }
            // The worker waits on the first file's question; the user cancels meanwhile, then retries.
            frmPurgeFileImpl& progress = *dialog.getProgressForm();
            // The progress dialog must stay visible, with Cancel greyed, until the worker ends.
            cancel(progress);
            stayedOpen = progress.isVisible();
            cancelGreyed = !child<QPushButton>(progress, "PushButton_Cancel")->isEnabled();
            press(box, "&Retry");
        };
        dialog.show();
        bench.net.store().addFault("PurgeDeletedFile", 0x8996);
        child<QPushButton>(dialog, "PushButton_All")->click();
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(cancelGreyed);
        EXPECT_FALSE(dialog.getProgressForm()->isVisible());
        // The retry met the cancel first: nothing was purged.
        EXPECT_EQ(bench.deletedCount("a.txt"), 1);
        EXPECT_EQ(bench.deletedCount("clash.txt"), 1);
        EXPECT_EQ(rowNames(dialog), (QStringList{"a.txt", "clash.txt"}));

        // The next run starts with Cancel enabled again, although the last one left the cancel raised.
        bool enabledAtStart = false;
        user.onProgress = [&](frmPurgeFileImpl& p) {
            enabledAtStart = child<QPushButton>(p, "PushButton_Cancel")->isEnabled();
        };
        // The second run answers the purge question with Yes, and a.txt is purged this time.
        user.onBox = [](QMessageBox& box) { press(box, "&Yes"); };
        child<QPushButton>(dialog, "PushButton_All")->click();
        EXPECT_TRUE(enabledAtStart);
        EXPECT_EQ(bench.deletedCount("a.txt"), 0);
    }
}

TEST(SalvageDialog, salvageAllAsksForANewNameOnAClashAndRestoresUnderIt) {
    Workbench bench;
    User user;
    // The explanation names clash.txt twice. A new name with non-ASCII letters must reach the
    // volume intact.
    user.onRename = [](frmNewFileNameImpl& rename) {
        EXPECT_EQ(child<QLabel>(rename, "textLabel_Explain")->text(),
                  "The file clash.txt cannot be restored because another file named clash.txt already exists in "
                  "the directory");
        child<QLineEdit>(rename, "lineEdit_FileName")->setText("Grüße.txt");
        child<QPushButton>(rename, "pushButton_OK")->click();
    };
    frmSalvage dialog(bench.thread.get());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Salvage Tarvex Directory Files");
    // Salvage has no subdirectory run; the button exists but is hidden.
    EXPECT_FALSE(child<QPushButton>(dialog, "PushButton_Subdirectories")->isVisibleTo(&dialog));
    child<QPushButton>(dialog, "PushButton_All")->click();
    EXPECT_TRUE(user.boxTexts.isEmpty()); // salvage asks nothing first
    EXPECT_EQ(user.renames, 1);
    // No live file stood in a.txt's way, so it is restored under its own name without a question.
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/a.txt")), "first bytes");
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/Grüße.txt")), "old clash");
    EXPECT_TRUE(rowNames(dialog).isEmpty());
}

TEST(SalvageDialog, skipAllSkipsEveryFurtherClashOfTheRunAndClosingTheQuestionSkipsOne) {
    struct Case {
        const char* name;
        std::function<void(frmNewFileNameImpl&)> answer;
        int renames;
    };
    const std::vector<Case> cases = {
        {"skip all", [](frmNewFileNameImpl& d) { child<QPushButton>(d, "pushButton_SkipAll")->click(); }, 1},
        {"skip", [](frmNewFileNameImpl& d) { child<QPushButton>(d, "pushButton_Skip")->click(); }, 2},
        {"escape", [](frmNewFileNameImpl& d) { d.reject(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbench bench;
        // A live a.txt makes both deleted files clash, so each one could be asked about.
        tvctest::writeFile(bench.volumeFile("docs/a.txt"), "live a");
        User user;
        user.onRename = c.answer;
        frmSalvage dialog(bench.thread.get());
        dialog.show();
        child<QPushButton>(dialog, "PushButton_All")->click();
        // Skip All answers the first clash and every later one. Skip and Escape answer one each,
        // so clash.txt is asked about too.
        EXPECT_EQ(user.renames, c.renames);
        // The live file is not overwritten, and both deleted files stay listed.
        EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/a.txt")), "live a");
        EXPECT_EQ(rowNames(dialog), (QStringList{"a.txt", "clash.txt"}));
    }
}

TEST(SalvageDialog, abortAtTheClashEndsTheRun) {
    Workbench bench;
    tvctest::writeFile(bench.volumeFile("docs/a.txt"), "live a");
    User user;
    // Abort at a.txt's clash ends the run there.
    user.onRename = [](frmNewFileNameImpl& d) { child<QPushButton>(d, "pushButton_Abort")->click(); };
    frmSalvage dialog(bench.thread.get());
    dialog.show();
    child<QPushButton>(dialog, "PushButton_All")->click();
    EXPECT_EQ(user.renames, 1); // clash.txt was never reached
    EXPECT_EQ(rowNames(dialog), (QStringList{"a.txt", "clash.txt"}));
}

TEST(SalvageDialog, columnsShowSizesDatesAndNames) {
    Workbench bench;
    struct Size {
        long long bytes;
        const char* text;
    };
    // Sizes show in whole KB: bytes / 1024 rounded down, but at least 1 for any size above 0. For
    // example 2047 gives 1KB, 2048 gives 2KB, and 3221225472 / 1024 = 3145728KB.
    const std::vector<Size> sizes = {{0, "0KB"},
                                     {1, "1KB"},
                                     {1023, "1KB"},
                                     {1024, "1KB"},
                                     {2047, "1KB"},
                                     {2048, "2KB"},
                                     {3221225472LL, "3145728KB"}};
    // One deleted row per size, in docs/Beta.
    const long long volume = bench.net.store().scalar("SELECT id FROM volumes WHERE name = 'DATA'").integer();
    const long long alice = bench.net.store().scalar("SELECT id FROM objects WHERE full_name = 'alice.Acme'").integer();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        bench.net.store().exec("INSERT INTO deleted_files (volume_id, directory, name, size, deleted, owner_id, "
                               "modifier_id) VALUES (?1, 'docs/Beta', ?2, ?3, ?4, ?5, 0)",
                               {volume, "f" + std::to_string(i), sizes[i].bytes, 1700000000 + (long long)i, alice});
    bench.engine.setPath("DATA:docs/Beta");
    frmSalvage dialog(bench.thread.get());
    dialog.show();
    // Unchecking lists the 0-byte row too, so all seven rows appear.
    child<QCheckBox>(dialog, "checkBox_ShowEmptyFile")->setChecked(false);
    QTreeWidget* list = dialog.getListView();
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(sizes.size()));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i].bytes);
        // Row i is expected to be the i-th inserted file.
        QTreeWidgetItem* item = list->topLevelItem(static_cast<int>(i));
        EXPECT_EQ(item->text(3), sizes[i].text);
        const absDateTime deleted = absDateTime::fromTime(1700000000 + static_cast<long long>(i));
        EXPECT_EQ(item->text(1), QString::fromStdString(deleted.getDate().toString()));
        EXPECT_EQ(item->text(2), QString::fromStdString(deleted.getTime().toString()));
        // Never archived, never updated by anybody.
        EXPECT_EQ(item->text(11), "Not Available");
        EXPECT_EQ(item->text(12), "Not Available");
        EXPECT_EQ(item->text(7), "Not Available");
        EXPECT_EQ(item->text(13), "Not Available");
        // Owner in both of its columns, looked up through the server (authenticated to it).
        EXPECT_EQ(item->text(4), "alice.Acme");
        EXPECT_EQ(item->text(10), "alice.Acme");
    }
    // The heading text ends with a space.
    EXPECT_EQ(list->headerItem()->text(10), "Owner Name ");
}

TEST(SalvageDialog, namesAreLookedUpThroughTheTreeWhenTheConnectionCameFromIt) {
    // The tree login comes first here, and the file server login passes an empty password. The
    // assertion requires that login to end authenticated by the tree.
    tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
    QDS::qdsContext context;
    context.setTree("ACME");
    context.Login("alice.Acme", "alice-pw");
    BCP::bcpConnection2 login(0, 0);
    login.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    login.LoginToFileServer("alice.Acme", "");
    ASSERT_EQ(login.getAuthenticationState(), BCP::AUTHENTICATED_BY_TREE);
    krnPurgeSalvageEngine engine;
    engine.setPath("DATA:docs");
    engine.setServerName("FS1");
    krnPurgeSalvageThread thread(&engine);
    User user;
    frmSalvage dialog(&thread);
    dialog.show();
    ASSERT_EQ(rowNames(dialog), (QStringList{"a.txt", "clash.txt"}));
    EXPECT_EQ(dialog.getListView()->topLevelItem(0)->text(4), "alice.Acme");
    EXPECT_EQ(dialog.getListView()->topLevelItem(1)->text(4), "Not Available"); // owner nobody
}

// A tick takes every message that waits and shows the newest progress text of
// them: the box keeps up with the worker instead of naming files long after it.
TEST(PurgeSalvageDrain, aTickTakesEveryWaitingMessageShowsTheNewestTextAndTheEndClosesTheProgressDialog) {
    std::string deleted;
    // Twelve deleted files, f01 to f12, in DATA:many, each deleted one second after the one
    // before. The buffer holds "f", two digits and the terminator.
    for (int i = 1; i <= 12; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "f%02d", i);
        deleted += std::string(i > 1 ? "," : "") + R"({ "path": "many/)" + name + R"(", "content": "x", "deleted": )" +
                   std::to_string(1700000000 + i) + "}";
    }
    const std::string network = R"({ "crypt_cost": 1,
      "trees": [ { "name": "ACME", "objects": [ { "name": "Acme", "class": "Organization" },
          { "name": "alice.Acme", "class": "User", "password": "alice-pw" } ] } ],
      "servers": [ { "name": "FS1", "tree": "ACME", "volumes": [ { "name": "DATA", "number": 1,
          "files": [ { "path": "many", "directory": true } ], "deleted": [ )" +
                                deleted + R"(],
          "trustees": [ { "path": "many", "object": "alice.Acme", "rights": "RWCEMF" } ] } ] } ] })";
    Workbench bench("DATA:many", network.c_str());
    frmPurge dialog(bench.thread.get());
    dialog.onTimeCheck(); // an empty queue changes nothing
    EXPECT_EQ(child<QLabel>(*dialog.getProgressForm(), "textLabel_purgefile")->text(), "File name");

    // 26 messages wait: the listing, 12 x (purging, purged) and the end.
    dialog.getProgressForm()->setCloseAllowed(false);
    // Close is forbidden just before, so the tick's handling of the end message can be seen to
    // allow it again. The run goes on the worker directly and is joined, so every message is
    // queued before one tick takes them.
    bench.thread->PurgeAllFiles();
    bench.thread->Join();
    ASSERT_EQ(bench.thread->messageCount(), 26U);
    // One tick takes all 26 messages. The label ends at the last file's text, the queue is empty,
    // close is allowed and the timer has stopped.
    dialog.onTimeCheck();
    EXPECT_EQ(child<QLabel>(*dialog.getProgressForm(), "textLabel_purgefile")->text().toStdString(),
              "DATA:many\\f12 purged");
    EXPECT_FALSE(bench.thread->hasMessages());
    EXPECT_TRUE(dialog.getProgressForm()->isCloseAllowed());
    EXPECT_FALSE(dialog.isCheckTimerActive());
}

// Purge All over 6,000 files: the progress box closes within a tick or two of the
// worker's last file, not many seconds later with Cancel greyed.
TEST(PurgeSalvageDrain, theProgressBoxClosesSoonAfterTheWorkerEndsOverSixThousandFiles) {
    constexpr int Files = 6000;
    Workbench bench("DATA:trash", pstest::kTrashNetwork);
    bench.deleteFilesFromTrash(Files);
    // Deleted files still in the store; 0 means the worker has purged them all.
    const auto left = [&] { return bench.deletedCount(); };

    using Clock = std::chrono::steady_clock;
    // When the worker was last seen at work, and when it was first seen done.
    std::optional<Clock::time_point> stillWorking, workDone, boxClosed;
    QString lastText;
    QTimer watch; // looks at the network while the box runs, as often as a tick would come five times
    watch.setInterval(10);
    // Records the last time work was seen unfinished and stops at the first look that finds
    // nothing left.
    const auto look = [&] {
        if (workDone)
            return;
        if (left() == 0)
            workDone = Clock::now();
        else
            stillWorking = Clock::now();
    };
    QObject::connect(&watch, &QTimer::timeout, look);
    User user;
    user.onBox = [](QMessageBox& box) { press(box, "&Yes"); };
    user.onProgress = [&](frmPurgeFileImpl& progress) {
        watch.start();
        // Closing the box records when it closed and its last text. When the box closes between
        // two looks, the last look that still saw files is the earliest the work can have ended,
        // so the measured lag is never less than the real one.
        QObject::connect(&progress, &QDialog::finished, &progress, [&] {
            boxClosed = Clock::now();
            lastText = child<QLabel>(progress, "textLabel_purgefile")->text();
            // A box that closes between two looks: the worker ended after the last of them.
            if (!workDone && stillWorking && left() == 0)
                workDone = stillWorking;
        });
    };
    frmPurge dialog(bench.thread.get());
    dialog.show();
    ASSERT_EQ(dialog.getListView()->topLevelItemCount(), Files);
    const Clock::time_point started = Clock::now();
    // The click returns only after the progress dialog's modal run has ended.
    QTest::mouseClick(child<QPushButton>(dialog, "PushButton_All"), Qt::LeftButton);
    watch.stop();
    EXPECT_EQ(user.progressRuns, 1);
    EXPECT_EQ(left(), 0);
    ASSERT_TRUE(workDone.has_value()) << "the box closed before the worker had purged every file";
    ASSERT_TRUE(boxClosed.has_value());
    // lag runs from the end of the work to the box closing; work runs from the click to the end of
    // the work.
    const auto lag = std::chrono::duration_cast<std::chrono::milliseconds>(*boxClosed - *workDone);
    const auto work = std::chrono::duration_cast<std::chrono::milliseconds>(*workDone - started);
    std::printf("%d files purged in %lld ms; the box closed %lld ms after the last\n", Files,
                static_cast<long long>(work.count()), static_cast<long long>(lag.count()));
    EXPECT_LT(lag.count(), 1000) << "the box lagged behind the work";
    // The last text shown names a purged file of this run.
    EXPECT_TRUE(lastText.startsWith("DATA:trash\\file") && lastText.endsWith(" purged")) << lastText.toStdString();
}

// A run that a failure ended says so, once: the list is read again after it all
// the same, and the same failure met there is not shown a second time.
TEST(PurgeSalvageDrain, aRunEndedByAFailureIsShownOnceNotPassedOffAsFinished) {
    // Each failure is made after the first listing succeeds. The run then fails, and the reread
    // after it meets the same failure, which must not raise a second error dialog.
    const auto removeBeta = [](Workbench& bench) { tvctest::removeTree(bench.volumeFile("docs/Beta")); };
    const auto removeDocs = [](Workbench& bench) { tvctest::removeTree(bench.volumeFile("docs")); };
    const auto revokeFileScan = [](Workbench& bench) {
        // 0xDB with bit 0x40 cleared, 0x9B.
        bench.net.store().exec("UPDATE trustees SET rights = ?1", {static_cast<long long>(0xDB & ~0x40)});
    };
    struct Case {
        const char* name;
        const char* directory;
        bool salvage;
        const char* button;
        std::function<void(Workbench&)> fail;
    };
    const Case cases[] = {
        {"purge all in a removed directory", "DATA:docs", false, "PushButton_All", removeDocs},
        {"purge subdirectories of a removed directory", "DATA:docs/Beta", false, "PushButton_Subdirectories",
         removeBeta},
        {"purge subdirectories refused", "DATA:docs", false, "PushButton_Subdirectories", revokeFileScan},
        {"purge all refused", "DATA:docs", false, "PushButton_All", revokeFileScan},
        {"salvage all refused", "DATA:docs", true, "PushButton_All", revokeFileScan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbench bench(c.directory);
        User user;
        // Both dialogs are held through their common base, so one loop covers purge and salvage.
        std::unique_ptr<frmPurgeSalvageBaseImpl> dialog;
        if (c.salvage)
            dialog = std::make_unique<frmSalvage>(bench.thread.get());
        else
            dialog = std::make_unique<frmPurge>(bench.thread.get());
        dialog->show();
        // The first listing succeeded before the failure was made.
        ASSERT_EQ(user.others, 0);
        c.fail(bench);
        // Only purge asks this question; salvage asks nothing before its run.
        user.onBox = [](QMessageBox& box) { press(box, "&Yes"); };
        QTest::mouseClick(child<QPushButton>(*dialog, c.button), Qt::LeftButton);
        EXPECT_EQ(user.progressRuns, 1);
        EXPECT_EQ(user.others, 1) << "one error dialog for the failed run";
        EXPECT_TRUE(rowNames(*dialog).isEmpty()) << "the list was read again";
        EXPECT_FALSE(dialog->getProgressForm()->isVisible());
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST(RenameDialog, okNeedsAPlainNameAndTheResultSaysWhatToDo) {
    frmNewFileNameImpl dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Rename Salvageable File");
    QLineEdit* line = child<QLineEdit>(dialog, "lineEdit_FileName");
    QPushButton* ok = child<QPushButton>(dialog, "pushButton_OK");
    struct Case {
        const char* name;
        bool accepted;
    };
    // The refused names are empty, dot names, names with a path separator and names with a volume
    // colon. A single space and non-ASCII names are accepted.
    for (const Case& c :
         {Case{"", false}, Case{".", false}, Case{"..", false}, Case{"..\\x", false}, Case{"a/b", false},
          Case{"SYS:x", false}, Case{"new.txt", true}, Case{" ", true}, Case{"Grüße.txt", true}}) {
        SCOPED_TRACE(c.name);
        line->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(ok->isEnabled(), c.accepted);
        int result = -1;
        vkModal::ScopedAnswer answer([&](QDialog& d) {
            // Presses OK as a user would; a refused name leaves the dialog open.
            static_cast<frmNewFileNameImpl&>(d).onButtonOkClicked();
            if (d.isVisible()) { // refused: the dialog stays; the user skips instead
                EXPECT_FALSE(c.accepted);
                d.reject();
            }
        });
        // ResultOk when the name was accepted, otherwise ResultSkip from the reject.
        result = vkModal::exec(dialog);
        EXPECT_EQ(result, c.accepted ? frmNewFileNameImpl::ResultOk : frmNewFileNameImpl::ResultSkip);
        // getNewFileName gives back exactly what was typed.
        if (c.accepted) {
            EXPECT_EQ(dialog.getNewFileName(), c.name);
        }
    }
    struct Button {
        const char* name;
        int result;
    };
    // Each of the other buttons ends the dialog with its own result.
    for (const Button& b : {Button{"pushButton_Skip", frmNewFileNameImpl::ResultSkip},
                            Button{"pushButton_SkipAll", frmNewFileNameImpl::ResultSkipAll},
                            Button{"pushButton_Abort", frmNewFileNameImpl::ResultAbort}}) {
        SCOPED_TRACE(b.name);
        vkModal::ScopedAnswer answer([&](QDialog& d) { child<QPushButton>(d, b.name)->click(); });
        EXPECT_EQ(vkModal::exec(dialog), b.result);
    }
    // What was typed stays for the next clash.
    EXPECT_EQ(line->text(), QString::fromUtf8("Grüße.txt"));
}

// The lines a wrapping label paints, and whether they all lie inside it.
struct Painted {
    QStringList lines;
    bool fits = false;
};
// Wraps the text at the width of the label's text rectangle. The text fits when the line count
// times the line spacing is no more than that rectangle's height.
Painted painted(const QLabel& label) {
    const QRect area = tvcTextLabel::textRect(label);
    Painted result;
    result.lines = tvcWrapLabel::wrappedLines(label.text(), label.font(), area.width());
    result.fits = int(result.lines.size()) * label.fontMetrics().lineSpacing() <= area.height();
    return result;
}

// The explanation names the clashing file twice: a 200-character name without a
// space wraps inside the name, and every line of it is in the dialog, the last
// one too ("the directory"), whatever name came before.
TEST(RenameDialog, theExplanationOfALongNameWithoutSpacesIsShownWhole) {
    // Repeats the stem, cuts it to 196 characters and adds .txt, giving 200 characters wherever
    // the stem happens to break.
    const auto name = [](const std::string& stem) {
        std::string text;
        while (text.size() < 196)
            text += stem;
        text.resize(196);
        return text + ".txt";
    };
    frmNewFileNameImpl dialog(nullptr);
    // The short a.txt between two long names checks that the text still fits after a short name
    // and then a long one on the same dialog.
    for (const std::string& file :
         {name("Minutes_of_the_board_meeting_"), name("0123456789"), name("W"), name("abcdefghijklmnopqrstuvwxyz"),
          name("x"), std::string("a.txt"), name("Minutes_of_the_board_meeting_")}) {
        SCOPED_TRACE(file);
        dialog.setFileName(file);
        Painted shown;
        QRect window, screen;
        // Measured while the dialog runs modally, which then closes it.
        vkModal::ScopedAnswer answer([&](QDialog& d) {
            shown = painted(*child<QLabel>(d, "textLabel_Explain"));
            window = d.frameGeometry();
            screen = d.screen()->availableGeometry();
            d.reject();
        });
        vkModal::exec(dialog);
        EXPECT_TRUE(shown.fits) << "lines past the label's height; the text ends \""
                                << shown.lines.join("|").right(40).toStdString() << "\"";
        // Joined without separators, the lines must give back the whole sentence, so no part was
        // dropped.
        EXPECT_EQ(shown.lines.join(QString()).toStdString(), "The file " + file +
                                                                 " cannot be restored because another file named " +
                                                                 file + " already exists in the directory");
        // The whole frame lies inside the screen's available area.
        EXPECT_TRUE(screen.contains(window));
    }
}

// The other message of the purge and salvage boxes: the progress line, whatever the path.
TEST(ProgressDialog, aLongProgressTextIsShownWhole) {
    Workbench bench;
    frmPurgeFileImpl progress(bench.thread.get(), nullptr);
    progress.show();
    for (const std::string& stem : {std::string("Minutes_of_the_board_meeting_"), std::string("W"),
                                    std::string("Quarterly report of the northern region ")}) {
        std::string text = "Purging DATA:docs\\";
        // Grows the text to at least 270 characters in all.
        while (text.size() < 270)
            text += stem;
        SCOPED_TRACE(text);
        progress.setProgressText(text);
        // Under a window manager the box takes its new size a moment later.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return painted(*child<QLabel>(progress, "textLabel_purgefile")).fits; }, 1000));
        EXPECT_TRUE(progress.screen()->availableGeometry().contains(progress.frameGeometry()));
    }
    progress.close();
}

TEST(ProgressDialog, refusesToCloseWhileTheOperationRuns) {
    Workbench bench;
    frmPurgeFileImpl progress(bench.thread.get(), nullptr);
    // Close is allowed until it is set otherwise.
    EXPECT_TRUE(progress.isCloseAllowed());
    EXPECT_EQ(progress.windowTitle(), "Purge Files from All Subdirectories");
    progress.setCloseAllowed(false);
    progress.setProgressText("Purging DATA:docs\\Grüße.txt");
    EXPECT_EQ(child<QLabel>(progress, "textLabel_purgefile")->text(),
              QString::fromUtf8("Purging DATA:docs\\Grüße.txt"));
    progress.show();
    // While close is forbidden, close and reject both leave the dialog shown, and Cancel is
    // disabled.
    progress.close();
    EXPECT_TRUE(progress.isVisible());
    progress.reject();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_FALSE(child<QPushButton>(progress, "PushButton_Cancel")->isEnabled());
    progress.setCloseAllowed(true);
    progress.close();
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.size(), progress.minimumSize()); // fixed size
}

} // namespace
