// Return on a focused button of the mapping dialogs and their boxes: the focus
// reaches the button by Tab, and Return does what the button says, never what
// the dialog's default would do.
#include "frmConfirmationVOSAImpl.h"
#include "frmMountImpl.h"
#include "frmProcessListImpl.h"
#include "frmSelectBRDirBaseImpl.h"
#include "frmSelectDirectoryImpl.h"
#include "frmUnmountImpl.h"
#include "guiMountEngine.h"
#include "krnMountEngine.h"
#include "mappingTestSupport.h"
#include "returnKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using tvctest::KeyedBoxes;
using tvctest::MappingWorkstation;
using tvctest::returnOn;

// Chooses the row of the process in the process list by a click on it, as a person does.
::testing::AssertionResult clickProcessRow(QTreeWidget& list, pid_t process) {
    // Column 1 of the list holds the process number as text. An exact match must find exactly one
    // row, so a missing or repeated number fails here instead of clicking some other row.
    const QList<QTreeWidgetItem*> rows = list.findItems(QString::number(process), Qt::MatchExactly, 1);
    if (rows.size() != 1)
        return ::testing::AssertionFailure() << rows.size() << " rows name the process " << process;
    // The click goes to the viewport, the widget of an item view that takes mouse events, at the
    // centre of the row's visible rectangle.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(rows.front()).center());
    // The whole selection is compared with the found row, so a click that left another row chosen
    // as well also counts as a failure.
    if (list.selectedItems() != rows)
        return ::testing::AssertionFailure() << "the click did not choose the row of the process " << process;
    return ::testing::AssertionSuccess();
}

// Holds what each case needs: the workstation, a temporary directory for link paths outside the
// home, and the GUI mapping engine whose dialogs the cases drive. The login in the constructor
// body runs only after all three members are built, the engine included.
class Scene {
public:
    Scene() { station.loginAlice(); }

    // Joins a name to the station's home with a slash. In createdBoxOk, mapping the name G is
    // expected to make the link home + "/G".
    std::string home(const std::string& name) const { return station.home() + "/" + name; }
    // Scans the kernel engine's mounts for the entry whose local path equals the link and returns
    // its remote directory. An empty string means that nothing is mapped at that link.
    std::string mappedDir(const std::string& link) {
        for (const absMntEntry& entry : engine.getkrnMountEngine()->getMounts())
            if (entry.getLocalPath() == link)
                return entry.getDirPath();
        return "";
    }
    // Dereferences without a check. Every case calls it only after ShowMountForm has run.
    frmMountImpl& map() { return *engine.getMountForm(); }
    // The map dialog, filled so that its default, Map, would map DATA:public as G.
    void showFilledMapDialog() {
        engine.ShowMountForm();
        // Each backslash is doubled in the C++ literal, so the field holds two backslashes, FS1,
        // one backslash, then DATA:public.
        map().findChild<QLineEdit*>("LineEdit_Remote")->setText("\\\\FS1\\DATA:public");
        map().findChild<QComboBox*>("ComboBox_MapName")->setEditText("G");
        // ASSERT_TRUE in a void helper returns only from the helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the case as well.
        ASSERT_TRUE(tvctest::activate(map()));
    }

    MappingWorkstation station;
    tvctest::TempDir places;
    guiMountEngine engine;
};

// Signal 0 delivers nothing but still checks that the process exists and can be signalled. A
// return of 0 from kill means it does.
bool alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

// One parameter of the suite. The name becomes the instance's test name, and test runs the case
// against a Scene built for it alone.
struct KeyCase {
    const char* name;
    std::function<void(Scene&)> test;
};

class MappingReturnKey : public ::testing::TestWithParam<KeyCase> {};

// Each case builds its own Scene, so mappings and dialogs left by one case never reach the next.
TEST_P(MappingReturnKey, aFocusedButtonTakesReturn) {
    Scene scene;
    GetParam().test(scene);
}

// The names must stay unique and use only letters, digits and underscores, because the name
// generator turns them into test names.
const KeyCase keyCases[] = {
    // The map dialog: Map is its default.
    {"mapDialogClose",
     [](Scene& s) {
         ASSERT_NO_FATAL_FAILURE(s.showFilledMapDialog());
         // The list holds the buttons to press in the message boxes, in order, as the clicked
         // lists in later cases show. Here no box should appear at all, so texts stays empty.
         KeyedBoxes boxes({"&OK"});
         // returnOn gives the object names of the buttons that fired. A list holding only Close
         // shows that Return did not also fire Map, the dialog's default.
         EXPECT_EQ(returnOn(s.map().findChild<QPushButton*>("PushButton_Close")), QStringList{"PushButton_Close"});
         EXPECT_FALSE(s.map().isVisible());
         EXPECT_TRUE(boxes.texts.isEmpty());
         // No link at all shows that the filled-in mapping was never made.
         EXPECT_TRUE(s.station.mappedLinks().empty());
     }},
    {"mapDialogLocalChooser",
     [](Scene& s) {
         ASSERT_NO_FATAL_FAILURE(s.showFilledMapDialog());
         KeyedBoxes boxes({"&OK"});
         EXPECT_EQ(returnOn(s.map().findChild<QPushButton*>("PushButton_MoreLocal")),
                   QStringList{"PushButton_MoreLocal"});
         // The local chooser opening while nothing is mapped shows that Return went to the More
         // button and not to Map.
         EXPECT_TRUE(s.map().getSelectDirectory()->isVisible());
         EXPECT_TRUE(boxes.texts.isEmpty());
         EXPECT_TRUE(s.station.mappedLinks().empty());
     }},
    {"mapDialogRemoteChooser",
     [](Scene& s) {
         ASSERT_NO_FATAL_FAILURE(s.showFilledMapDialog());
         KeyedBoxes boxes({"&OK"});
         EXPECT_EQ(returnOn(s.map().findChild<QPushButton*>("PushButton_MoreBrannic")),
                   QStringList{"PushButton_MoreBrannic"});
         // The same check for the chooser of the remote directory.
         EXPECT_TRUE(s.map().getSelectBRDirectory()->isVisible());
         EXPECT_TRUE(boxes.texts.isEmpty());
         EXPECT_TRUE(s.station.mappedLinks().empty());
     }},
    // "has been created.": Browse is the default; OK only closes.
    {"createdBoxOk",
     [](Scene& s) {
         // With this session variable set and the program faked, the created box offers Browse as
         // its default. nautilus.ran() staying false is the check that Browse did not act.
         tvctest::ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", "1");
         tvctest::FakeProgram nautilus("nautilus");
         ASSERT_NO_FATAL_FAILURE(s.showFilledMapDialog());
         KeyedBoxes boxes({"&OK"});
         // A plain click, since this case is about which button answers the box and not about
         // focus in the dialog.
         s.map().findChild<QPushButton*>("PushButton_Mount")->click();
         EXPECT_EQ(boxes.texts, QStringList{"Tarvex map directory has been created."});
         EXPECT_EQ(boxes.defaults, QStringList{"&Browse"});
         EXPECT_EQ(boxes.clicked, QStringList{"&OK"});
         // The mapping exists at home/G whatever the box's answer. Only the absence of the program
         // run tells OK apart from Browse.
         EXPECT_EQ(s.mappedDir(s.home("G")), "\\\\FS1\\DATA:public");
         EXPECT_FALSE(s.map().isVisible());
         EXPECT_FALSE(nautilus.ran());
     }},
    // Replacing a mapping: No is the default.
    {"replaceQuestionYes",
     [](Scene& s) {
         // The link already names DATA:sales, so pressing Map first asks whether to replace it.
         // The answers Yes and then OK go to that question and then to the created box, two boxes
         // in all.
         s.station.mapDirectly(s.home("G"), "DATA:sales");
         ASSERT_NO_FATAL_FAILURE(s.showFilledMapDialog());
         KeyedBoxes boxes({"&Yes", "&OK"});
         s.map().findChild<QPushButton*>("PushButton_Mount")->click();
         ASSERT_EQ(boxes.texts.size(), 2);
         // The front entry is the default of the first box, the replace question.
         EXPECT_EQ(boxes.defaults.front(), "&No");
         EXPECT_EQ(boxes.clicked, (QStringList{"&Yes", "&OK"}));
         // The link now names DATA:public, so Yes decided the question and not the default No.
         EXPECT_EQ(s.mappedDir(s.home("G")), "\\\\FS1\\DATA:public");
     }},
    // The disconnect dialog: Disconnect is its default.
    {"disconnectClose",
     [](Scene& s) {
         // This mapping lives under the temporary directory rather than the home.
         s.station.mapDirectly(s.places.file("G"), "DATA:public");
         s.engine.ShowUnmountForm();
         frmUnmountImpl& dialog = *s.engine.getUnmountForm();
         auto* list = dialog.findChild<QTreeWidget*>("ListView_Mounts");
         ASSERT_EQ(list->topLevelItemCount(), 1);
         // With the only row selected, a Return that fell through to Disconnect would have removed
         // the mapping.
         list->topLevelItem(0)->setSelected(true);
         // This precondition makes the case meaningful: Return on Close must beat this default.
         ASSERT_TRUE(dialog.findChild<QPushButton*>("PushButton_Unmount")->isDefault());
         ASSERT_TRUE(tvctest::activate(dialog));
         KeyedBoxes boxes({"&OK"});
         EXPECT_EQ(returnOn(dialog.findChild<QPushButton*>("PushButton_Close")), QStringList{"PushButton_Close"});
         EXPECT_FALSE(dialog.isVisible());
         // The mapping is still listed, so Close did not fall through to Disconnect.
         EXPECT_EQ(s.station.mappedLinks(), std::vector<std::string>{s.places.file("G")});
     }},
    // Disconnect greys itself once its mapping is gone from the list read again: the keys
    // stay with the list, where Down chooses the next mapping and Return, reaching the
    // default, disconnects that one too. The dialog stays open.
    {"disconnectTwoInARow",
     [](Scene& s) {
         s.station.mapDirectly(s.places.file("G"), "DATA:public");
         s.station.mapDirectly(s.places.file("H"), "DATA:sales");
         s.engine.ShowUnmountForm();
         frmUnmountImpl& dialog = *s.engine.getUnmountForm();
         auto* list = dialog.findChild<QTreeWidget*>("ListView_Mounts");
         ASSERT_EQ(list->topLevelItemCount(), 2);
         ASSERT_TRUE(tvctest::activate(dialog));
         // The click both selects the first row and puts the focus in the list.
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
         KeyedBoxes boxes({"&OK"});
         EXPECT_EQ(returnOn(dialog.findChild<QPushButton*>("PushButton_Unmount")), QStringList{"PushButton_Unmount"});
         ASSERT_EQ(s.station.mappedLinks().size(), 1u);
         // The next key presses go to whatever widget has focus, so the focus must be on the list
         // for Down and Return to reach it.
         EXPECT_EQ(tvctest::focusName(), "ListView_Mounts");
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         // Both links are gone: the second Return reached the default and disconnected the row
         // chosen by Down.
         EXPECT_TRUE(s.station.mappedLinks().empty());
         EXPECT_TRUE(dialog.isVisible());
         EXPECT_TRUE(boxes.texts.isEmpty());
     }},
    // The list of processes in a busy mapping: Kill All is its default.
    {"processListKillAndClose",
     [](Scene& s) {
         // Mounted straight through the kernel engine, so the mount is real and processes can hold
         // it busy.
         s.engine.getkrnMountEngine()->Mount("FS1", s.places.file("G"), "DATA:sales");
         // Two children keep the mount busy, so the list has two rows to tell apart.
         tvctest::BusyChild first(s.places.file("G"));
         tvctest::BusyChild second(s.places.file("G"));
         s.engine.ShowProcessList(s.places.file("G"));
         frmProcessListImpl& dialog = *s.engine.getProcessListForm();
         ASSERT_TRUE(dialog.isVisible());
         ASSERT_TRUE(dialog.findChild<QPushButton*>("PushButton_KillAll")->isDefault());
         auto* list = dialog.findChild<QTreeWidget*>("ListView_Processes");
         ASSERT_EQ(list->topLevelItemCount(), 2);
         ASSERT_TRUE(tvctest::activate(dialog));
         // Chooses only the first child's row, so Kill has exactly one target.
         ASSERT_TRUE(clickProcessRow(*list, first.pid()));
         KeyedBoxes boxes({"&OK"});
         EXPECT_EQ(returnOn(dialog.findChild<QPushButton*>("PushButton_Kill")), QStringList{"PushButton_Kill"});
         EXPECT_TRUE(first.waitKilled());
         // The second child surviving shows that Kill acted on the chosen row alone and not on
         // every row.
         EXPECT_TRUE(alive(second.pid()));
         EXPECT_EQ(returnOn(dialog.findChild<QPushButton*>("PushButton_Close")), QStringList{"PushButton_Close"});
         EXPECT_FALSE(dialog.isVisible());
         // Still alive after Close, so Return on Close did not fall through to Kill All.
         EXPECT_TRUE(alive(second.pid()));
         EXPECT_TRUE(boxes.texts.isEmpty());
         ::kill(second.pid(), SIGKILL);
         second.waitKilled();
         s.engine.getkrnMountEngine()->Unmount(s.places.file("G"));
     }},
    // Kill greys itself once its process is gone. The focus goes neither to Kill All nor to
    // the list, where Return presses Kill All, the dialog's default: two more presses of
    // Return kill nothing more.
    {"processListKillThenReturnAgain",
     [](Scene& s) {
         s.engine.getkrnMountEngine()->Mount("FS1", s.places.file("G"), "DATA:sales");
         tvctest::BusyChild first(s.places.file("G"));
         tvctest::BusyChild second(s.places.file("G"));
         s.engine.ShowProcessList(s.places.file("G"));
         frmProcessListImpl& dialog = *s.engine.getProcessListForm();
         auto* list = dialog.findChild<QTreeWidget*>("ListView_Processes");
         ASSERT_EQ(list->topLevelItemCount(), 2);
         ASSERT_TRUE(tvctest::activate(dialog));
         ASSERT_TRUE(clickProcessRow(*list, first.pid()));
         KeyedBoxes boxes({"&OK"});
         EXPECT_EQ(returnOn(dialog.findChild<QPushButton*>("PushButton_Kill")), QStringList{"PushButton_Kill"});
         EXPECT_TRUE(first.waitKilled());
         // The list, read again, lost the killed process, which is what greys Kill.
         ASSERT_EQ(list->topLevelItemCount(), 1);
         // Records every button of the dialog that gets clicked from here on.
         tvctest::ClickedButtons clicked(dialog);
         // At most two presses. The loop stops as soon as no widget has focus, so keys are never
         // sent to a null widget.
         for (int press = 0; press < 2 && QApplication::focusWidget() != nullptr; ++press)
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         EXPECT_FALSE(clicked.names().contains("PushButton_KillAll")) << clicked.names().join(",").toStdString();
         EXPECT_EQ(list->topLevelItemCount(), 1) << "the other process was killed";
         // The second child must not end, which it would if Return had reached Kill All.
         EXPECT_FALSE(second.waitKilled());
         EXPECT_TRUE(boxes.texts.isEmpty());
         ::kill(second.pid(), SIGKILL);
         second.waitKilled();
         // The dialog is closed before the unmount, which the previous case did through Close.
         dialog.close();
         s.engine.getkrnMountEngine()->Unmount(s.places.file("G"));
     }},
    // The start-up box of the map dialog: Cancel is its only other button.
    {"startupBoxWizard",
     [](Scene& s) {
         // The case switches its effective user id, which needs root.
         if (::geteuid() != 0)
             GTEST_SKIP() << "needs root to act as another user";
         tvctest::FakeProgram rpm("rpm");
         tvctest::FakeProgram kdesu("kdesu");
         tvctest::ScopedEnv mode("DEBUG_LOGIN_FORM_STARTUP_MODE", "6");
         s.engine.ShowMountForm();
         // Only the effective id becomes 65534. The real and saved ids stay 0, which is what lets
         // the later call switch back to root.
         ASSERT_EQ(::setresuid(0, 65534, 0), 0);
         // Checking the box while acting as another user brings up the confirmation box that the
         // case then drives.
         s.map().findChild<QCheckBox*>("checkBox_Startup")->setChecked(true);
         ASSERT_EQ(::setresuid(0, 0, 0), 0);
         frmConfirmationVOSAImpl& box = *s.map().getConfirmationVOSA();
         ASSERT_TRUE(box.isVisible());
         ASSERT_TRUE(tvctest::activate(box));
         KeyedBoxes boxes({"&OK"});
         EXPECT_EQ(returnOn(box.findChild<QPushButton*>("pushButton_StartWizard")),
                   QStringList{"pushButton_StartWizard"});
         EXPECT_FALSE(box.isVisible());
         // The wizard ran the faked program, so Return on the wizard's button did what that button
         // says.
         EXPECT_TRUE(rpm.ran());
         EXPECT_TRUE(boxes.texts.isEmpty());
     }},
};

// Each instance is named Mapping/MappingReturnKey.aFocusedButtonTakesReturn/ followed by the
// case's name, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Mapping, MappingReturnKey, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
