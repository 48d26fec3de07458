// Return on a focused button of the questions of purge and salvage: the focus
// reaches the button by Tab, and Return does what the button says, never what
// the default would do. A purge that Return let through could not be undone.
#include "frmNewFileNameImpl.h"
#include "frmPurge.h"
#include "frmPurgeFileImpl.h"
#include "frmSalvage.h"
#include "purgeSalvageTestSupport.h"
#include "returnKey.h"
#include "tvcTestSupport.h"
#include "vkModal.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using pstest::Workbench;
using tvctest::returnOn;

using pstest::press;

QStringList rowNames(frmPurgeSalvageBaseImpl& dialog) {
    QStringList names;
    QTreeWidget* list = dialog.getListView();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        names << list->topLevelItem(row)->text(0);
    return names;
}

// Answers the dialog of the kind given by Tab to a button and Return, after the
// text typed into its name box. The progress dialog is left to the run; any other
// dialog is closed without a button.
template <class Dialog> class KeyedAnswer {
public:
    KeyedAnswer(QString button, QString typed = {})
        : m_answer([this, button, typed](QDialog& dialog) {
              if (dynamic_cast<frmPurgeFileImpl*>(&dialog) != nullptr) {
                  ++progress;
                  return;
              }
              auto* asked = dynamic_cast<Dialog*>(&dialog);
              if (asked == nullptr) {
                  ++others;
                  dialog.reject();
                  return;
              }
              ++shown;
              if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                  defaults << (box->defaultButton() != nullptr ? box->defaultButton()->text() : QString());
              ASSERT_TRUE(tvctest::activate(dialog));
              if (!typed.isEmpty()) {
                  auto* name = dialog.findChild<QLineEdit*>("lineEdit_FileName");
                  name->setFocus();
                  name->selectAll();
                  QTest::keyClicks(name, typed);
              }
              clicked << returnOn(tvctest::findButton(dialog, button));
              if (dialog.isVisible())
                  dialog.reject();
          }) {}

    int shown = 0, progress = 0, others = 0;
    QStringList clicked, defaults;

private:
    vkModal::ScopedAnswer m_answer;
};

// Yes is the default of each purge question; No, focused, keeps every file.
struct PurgeCase {
    const char* name;
    const char* button; // of the dialog, which asks
};

class PurgeQuestionReturnKey : public ::testing::TestWithParam<PurgeCase> {};

TEST_P(PurgeQuestionReturnKey, returnOnNoPurgesNothing) {
    Workbench bench;
    frmPurge dialog(bench.thread.get());
    dialog.show();
    ASSERT_EQ(rowNames(dialog), (QStringList{"a.txt", "clash.txt"}));
    dialog.getListView()->topLevelItem(1)->setSelected(true);
    KeyedAnswer<QMessageBox> no("&No");
    dialog.findChild<QPushButton*>(GetParam().button)->click();
    EXPECT_EQ(no.shown, 1);
    EXPECT_EQ(no.defaults, QStringList{"&Yes"});
    EXPECT_EQ(no.clicked, QStringList{"&No"});
    EXPECT_EQ(no.progress, 0) << "nothing ran";
    EXPECT_EQ(no.others, 0);
    EXPECT_EQ(bench.net.store().scalar("SELECT COUNT(*) FROM deleted_files").integer(), 5);
    EXPECT_EQ(rowNames(dialog), (QStringList{"a.txt", "clash.txt"}));
}

const PurgeCase purgeCases[] = {
    {"purgeFile", "PushButton_File"},
    {"purgeAll", "PushButton_All"},
    {"purgeSubdirectories", "PushButton_Subdirectories"},
};

INSTANTIATE_TEST_SUITE_P(Purge, PurgeQuestionReturnKey, ::testing::ValuesIn(purgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// OK, the default of the rename question, would salvage the file under the name
// typed; Skip, Skip All and Abort, focused, leave it deleted.
struct RenameCase {
    const char* button;
};

class RenameReturnKey : public ::testing::TestWithParam<RenameCase> {};

TEST_P(RenameReturnKey, returnOnTheFocusedButtonSalvagesNothingUnderTheNewName) {
    Workbench bench;
    frmSalvage dialog(bench.thread.get());
    dialog.show();
    KeyedAnswer<frmNewFileNameImpl> rename(GetParam().button, "renamed.txt");
    dialog.findChild<QPushButton*>("PushButton_All")->click();
    EXPECT_EQ(rename.shown, 1);
    EXPECT_EQ(rename.clicked, QStringList{GetParam().button});
    EXPECT_FALSE(tvctest::pathExists(bench.volumeFile("docs/renamed.txt")));
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/clash.txt")), "live");
    EXPECT_EQ(bench.deletedCount("clash.txt"), 1);
    EXPECT_EQ(rowNames(dialog), QStringList{"clash.txt"});
}

const RenameCase renameCases[] = {{"pushButton_Skip"}, {"pushButton_SkipAll"}, {"pushButton_Abort"}};

INSTANTIATE_TEST_SUITE_P(Salvage, RenameReturnKey, ::testing::ValuesIn(renameCases),
                         [](const auto& info) { return std::string(info.param.button); });

// The purge dialog has no default: a focused button takes Return, and Return in the
// list presses none, also after a button had the focus.
TEST(PurgeDialogReturnKey, aFocusedButtonTakesReturnAndTheListPressesNone) {
    Workbench bench;
    frmPurge dialog(bench.thread.get());
    dialog.show();
    ASSERT_TRUE(tvctest::activate(dialog));
    KeyedAnswer<QMessageBox> no("&No");
    QTreeWidget* list = dialog.getListView();
    for (const char* button : {"PushButton_File", "PushButton_All", "PushButton_Subdirectories"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(tvctest::activate(dialog)); // again after the question's window
        ASSERT_TRUE(tvctest::tabTo(list));
        tvctest::ClickedButtons inTheList(dialog);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(inTheList.names().isEmpty());
        const int asked = no.shown;
        EXPECT_EQ(returnOn(dialog.findChild<QPushButton*>(button)), QStringList{button});
        EXPECT_EQ(no.shown, asked + 1) << "its question is asked";
    }
    EXPECT_EQ(bench.net.store().scalar("SELECT COUNT(*) FROM deleted_files").integer(), 5);
    ASSERT_TRUE(tvctest::activate(dialog));
    EXPECT_EQ(returnOn(dialog.findChild<QPushButton*>("PushButton_Close")), QStringList{"PushButton_Close"});
    EXPECT_FALSE(dialog.isVisible());
}

// After an operation the focus is back in the list, not on the next button: its
// refresh greys the button pressed, and the toolkit would hand the focus on to
// the next one in the tab chain (Purge All, Purge Subdirectories) whose question
// has Yes as its default, so two more presses of Return would purge what was
// never asked for.
struct AfterRunCase {
    const char* name;
    bool salvage;
    // How the user presses the button, the list having the focus with its first file selected.
    std::function<void(frmPurgeSalvageBaseImpl&)> press;
    long long deletedAfter; // files still deleted after that one operation
};

void PrintTo(const AfterRunCase& c, std::ostream* out) {
    *out << c.name;
}

// Keys go where the keyboard's focus is, as a person's do.
void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the focus";
    QTest::keyClick(focus, key, modifiers);
}

class FocusAfterRun : public ::testing::TestWithParam<AfterRunCase> {};

TEST_P(FocusAfterRun, returnAfterTheRunDoesNothingMore) {
    const AfterRunCase& c = GetParam();
    Workbench bench;
    std::unique_ptr<frmPurgeSalvageBaseImpl> dialog;
    if (c.salvage)
        dialog = std::make_unique<frmSalvage>(bench.thread.get());
    else
        dialog = std::make_unique<frmPurge>(bench.thread.get());
    // Return on each question box, where Yes has the focus; any other dialog is counted and closed.
    int boxes = 0, runs = 0, others = 0;
    vkModal::ScopedAnswer answer([&](QDialog& asked) {
        if (dynamic_cast<frmPurgeFileImpl*>(&asked) != nullptr) {
            ++runs;
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(&asked);
        if (box == nullptr) {
            ++others;
            asked.reject();
            return;
        }
        ++boxes;
        ASSERT_TRUE(tvctest::activate(*box));
        type(Qt::Key_Return);
        if (box->isVisible())
            box->reject();
    });
    dialog->show();
    ASSERT_TRUE(tvctest::activate(*dialog));
    QTreeWidget* list = dialog->getListView();
    ASSERT_EQ(QApplication::focusWidget(), list);
    type(Qt::Key_Home);
    c.press(*dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs != 0; }, 2000));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(boxes, c.salvage ? 0 : 1);
    const long long deleted = bench.net.store().scalar("SELECT COUNT(*) FROM deleted_files").integer();
    ASSERT_EQ(deleted, c.deletedAfter);

    // Back in the dialog, the user presses Return twice.
    ASSERT_TRUE(tvctest::activate(*dialog));
    EXPECT_EQ(QApplication::focusWidget(), list);
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    QTest::qWait(200);
    EXPECT_EQ(runs, 1) << "nothing more ran";
    EXPECT_EQ(boxes, c.salvage ? 0 : 1);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(bench.net.store().scalar("SELECT COUNT(*) FROM deleted_files").integer(), deleted);
    EXPECT_TRUE(dialog->isVisible());
}

const AfterRunCase afterRunCases[] = {
    {"purgeFileByTabAndReturn", false,
     [](frmPurgeSalvageBaseImpl& d) {
         ASSERT_TRUE(tvctest::tabTo(d.findChild<QPushButton*>("PushButton_File")));
         type(Qt::Key_Return);
     },
     4},
    {"purgeFileByItsKey", false, [](frmPurgeSalvageBaseImpl&) { type(Qt::Key_F, Qt::AltModifier); }, 4},
    {"purgeFileByTheMouse", false,
     [](frmPurgeSalvageBaseImpl& d) {
         QTest::mouseClick(d.findChild<QPushButton*>("PushButton_File"), Qt::LeftButton);
     },
     4},
    // The list is empty afterwards: the next button would purge the subdirectories too.
    {"purgeAllByTabAndReturn", false,
     [](frmPurgeSalvageBaseImpl& d) {
         ASSERT_TRUE(tvctest::tabTo(d.findChild<QPushButton*>("PushButton_All")));
         type(Qt::Key_Return);
     },
     2},
    // Salvage asks nothing: the next Return alone would salvage every other file.
    {"salvageFileByTabAndReturn", true,
     [](frmPurgeSalvageBaseImpl& d) {
         ASSERT_TRUE(tvctest::tabTo(d.findChild<QPushButton*>("PushButton_File")));
         type(Qt::Key_Return);
     },
     4},
    {"salvageFileByItsKey", true, [](frmPurgeSalvageBaseImpl&) { type(Qt::Key_F, Qt::AltModifier); }, 4},
};

INSTANTIATE_TEST_SUITE_P(PurgeSalvage, FocusAfterRun, ::testing::ValuesIn(afterRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The key that presses the focused Cancel of the progress box cancels the run: the
// worker stops before its next file and leaves the rest deleted. Another process
// writing to the network holds the worker at its first file until the key is pressed.
struct CancelKeyCase {
    const char* name;
    Qt::Key key;
};

void PrintTo(const CancelKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgressCancelKey : public ::testing::TestWithParam<CancelKeyCase> {};

TEST_P(ProgressCancelKey, theFocusedCancelTakesTheKeyAndTheRunStops) {
    constexpr int Files = 50;
    Workbench bench("DATA:trash", pstest::kTrashNetwork);
    bench.deleteFilesFromTrash(Files);
    frmPurge dialog(bench.thread.get());
    dialog.show();
    ASSERT_EQ(dialog.getListView()->topLevelItemCount(), Files);
    QStringList clicked, questions;
    bool stayedOpen = false, cancelGreyed = false;
    // Another process writing to the network holds the worker at its first file until the key.
    std::optional<tvctest::LockHolder> writer;
    writer.emplace(bench.net.databasePath(), tvctest::LockHolder::WriteLock);
    vkModal::ScopedAnswer answer([&](QDialog& asked) {
        if (auto* progress = dynamic_cast<frmPurgeFileImpl*>(&asked)) {
            EXPECT_TRUE(tvctest::activate(*progress));
            auto* cancel = progress->findChild<QPushButton*>("PushButton_Cancel");
            clicked << returnOn(cancel, false, GetParam().key);
            stayedOpen = progress->isVisible();
            cancelGreyed = !cancel->isEnabled();
            writer->release();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(&asked);
        if (box == nullptr) {
            asked.reject();
            return;
        }
        questions << box->text();
        press(*box, "&Yes");
    });
    QTest::mouseClick(dialog.findChild<QPushButton*>("PushButton_All"), Qt::LeftButton);
    writer.reset();
    // Escape cancels through the box itself, pressing no button.
    EXPECT_EQ(clicked, GetParam().key == Qt::Key_Escape ? QStringList{} : QStringList{"PushButton_Cancel"});
    EXPECT_TRUE(stayedOpen) << "the box waits for the worker's end";
    EXPECT_TRUE(cancelGreyed);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(dialog.getProgressForm()->isVisible());
    // At most the file the worker had begun is gone: it may meet the cancel before its first file.
    const long long left = bench.deletedCount();
    EXPECT_GE(left, Files - 1) << "the run went on past the cancel";
    EXPECT_EQ(dialog.getListView()->topLevelItemCount(), left);
}

const CancelKeyCase cancelKeyCases[] = {
    {"return", Qt::Key_Return}, {"enter", Qt::Key_Enter}, {"space", Qt::Key_Space}, {"escape", Qt::Key_Escape}};

INSTANTIATE_TEST_SUITE_P(Purge, ProgressCancelKey, ::testing::ValuesIn(cancelKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rename question, shown again for the next clash of the run, starts as it did
// the first time, in the name box: the button that answered the last clash has no
// focus left to take the next Return, and what the user types goes into the name.
struct FreshRenameCase {
    const char* name;
    // How the first clash is answered so that the file is skipped.
    std::function<void(frmNewFileNameImpl&)> skip;
};

void PrintTo(const FreshRenameCase& c, std::ostream* out) {
    *out << c.name;
}

class RenameShownAgain : public ::testing::TestWithParam<FreshRenameCase> {};

TEST_P(RenameShownAgain, startsInTheNameBoxAndTakesTheNewName) {
    Workbench bench;
    tvctest::writeFile(bench.volumeFile("docs/a.txt"), "live a");
    frmSalvage dialog(bench.thread.get());
    QStringList startFocus;
    int shown = 0;
    vkModal::ScopedAnswer answer([&](QDialog& asked) {
        auto* rename = dynamic_cast<frmNewFileNameImpl*>(&asked);
        if (rename == nullptr)
            return; // the progress box
        ++shown;
        ASSERT_TRUE(tvctest::activate(*rename));
        startFocus << QString::fromStdString(tvctest::focusName());
        if (shown == 1) {
            GetParam().skip(*rename);
        } else {
            // Whatever the box held is replaced by what the user types, then Return.
            type(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kept.txt"));
            type(Qt::Key_Return);
        }
        if (rename->isVisible())
            rename->done(frmNewFileNameImpl::ResultAbort);
    });
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("PushButton_All"), Qt::LeftButton);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(startFocus, (QStringList{"lineEdit_FileName", "lineEdit_FileName"}));
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/a.txt")), "live a");
    EXPECT_EQ(bench.deletedCount("a.txt"), 1) << "the first clash was skipped";
    EXPECT_EQ(bench.deletedCount("clash.txt"), 0);
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/kept.txt")), "old clash");
}

const FreshRenameCase freshRenameCases[] = {
    {"skipByTabAndReturn",
     [](frmNewFileNameImpl& rename) {
         EXPECT_EQ(returnOn(rename.findChild<QPushButton*>("pushButton_Skip")), QStringList{"pushButton_Skip"});
     }},
    {"skipByTheMouse",
     [](frmNewFileNameImpl& rename) {
         QTest::mouseClick(rename.findChild<QPushButton*>("pushButton_Skip"), Qt::LeftButton);
     }},
    {"escape", [](frmNewFileNameImpl&) { type(Qt::Key_Escape); }},
};

INSTANTIATE_TEST_SUITE_P(Salvage, RenameShownAgain, ::testing::ValuesIn(freshRenameCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
