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

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

using pstest::Workbench;
using tvctest::returnOn;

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

} // namespace
