// The disconnect dialog against real mappings: listing, removing with the
// start-up entry, failures, and a mapping kept busy by a real process.
#include "absMount.h"
#include "frmProcessListImpl.h"
#include "frmUnmountImpl.h"
#include "guiMountEngine.h"
#include "krnLoginEngine.h"
#include "krnOptionsEngine.h"
#include "mappingTestSupport.h"

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using tvctest::BusyChild;
using tvctest::MappingWorkstation;
using tvctest::ModalScript;

class Disconnect : public ::testing::Test {
protected:
    void SetUp() override { station.loginAlice(); }
    frmUnmountImpl& dialog() { return *engine.getUnmountForm(); }
    QTreeWidget* view() { return dialog().findChild<QTreeWidget*>("ListView_Mounts"); }
    QPushButton* button(const char* name) { return dialog().findChild<QPushButton*>(name); }
    // Each row is "remote @ local", taken from the second and third columns.
    QStringList rows() {
        QStringList texts;
        for (int i = 0; i < view()->topLevelItemCount(); ++i)
            texts << view()->topLevelItem(i)->text(1) + " @ " + view()->topLevelItem(i)->text(2);
        return texts;
    }
    // Rows are matched on the local path; a match becomes the current item and is selected, as a
    // user's click would do.
    void select(const std::string& localPath) {
        for (int i = 0; i < view()->topLevelItemCount(); ++i) {
            if (view()->topLevelItem(i)->text(2).toStdString() == localPath) {
                view()->setCurrentItem(view()->topLevelItem(i));
                view()->topLevelItem(i)->setSelected(true);
            }
        }
    }
    // The start-up record always names the same remote directory; only its local path varies.
    void rememberAtStartup(const std::string& localPath) {
        absMount mount;
        mount.setLocalPath(localPath);
        mount.setMappedPath("\\\\FS1\\DATA:sales");
        // The record goes through the options engine, the same path the dialog uses to forget it.
        krnOptionsEngine().addStartupMap(mount);
    }
    std::string startupMaps() { return tvctest::readFile(station.home() + "/.tarvex/tvc/StartupMaps.conf"); }

    MappingWorkstation station;
    tvctest::TempDir places;
    guiMountEngine engine;
};

TEST_F(Disconnect, listsTheMappingsWhenShownWithDisconnectFollowingTheSelection) {
    // Shown directly, without ShowUnmountForm, the dialog has read no mappings.
    dialog().show();
    EXPECT_EQ(dialog().windowTitle(), "Disconnect Tarvex Mapped Directory");
    EXPECT_TRUE(rows().isEmpty()) << "the form's sample row is never shown";
    EXPECT_FALSE(button("PushButton_Unmount")->isEnabled());
    EXPECT_FALSE(button("PushButton_Browse")->isVisible());
    dialog().hide();

    station.mapDirectly(places.file("G"), "DATA:public");
    station.mapDirectly(places.file("docs"), "DATA:sales");
    // The mappings are made on the simulated workstation before the dialog lists them, in the
    // order they were made.
    engine.ShowUnmountForm();
    EXPECT_EQ(rows(), (QStringList{"\\\\FS1\\DATA:public @ " + QString::fromStdString(places.file("G")),
                                   "\\\\FS1\\DATA:sales @ " + QString::fromStdString(places.file("docs"))}));
    select(places.file("docs"));
    EXPECT_TRUE(button("PushButton_Unmount")->isEnabled());
    // Clearing the selection must disable Disconnect again.
    view()->clearSelection();
    EXPECT_FALSE(button("PushButton_Unmount")->isEnabled());
}

TEST_F(Disconnect, removesTheSelectedMappingAndForgetsItForStartup) {
    station.mapDirectly(places.file("G"), "DATA:public");
    station.mapDirectly(places.file("H"), "DATA:sales");
    // Both mappings are remembered so that the test can tell that only the removed one is
    // forgotten.
    rememberAtStartup(places.file("G"));
    rememberAtStartup(places.file("H"));
    engine.ShowUnmountForm();
    select(places.file("H"));
    ModalScript dialogs;
    button("PushButton_Unmount")->click();
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_EQ(station.mappedLinks(), std::vector<std::string>{places.file("G")});
    EXPECT_FALSE(tvctest::pathExists(places.file("H")));
    EXPECT_EQ(rows().size(), 1);
    // After a disconnect the start-up file keeps G's section and loses H's.
    EXPECT_EQ(startupMaps().find("[" + places.file("H") + "]"), std::string::npos) << startupMaps();
    EXPECT_NE(startupMaps().find("[" + places.file("G") + "]"), std::string::npos) << startupMaps();
}

TEST_F(Disconnect, aFailedDisconnectIsShownAndKeepsTheStartupEntry) {
    station.mapDirectly(places.file("G"), "DATA:public");
    rememberAtStartup(places.file("G"));
    engine.ShowUnmountForm();
    select(places.file("G"));
    // The fault row makes the next BRDeleteDriveBase2 call answer with this code, so the
    // disconnect fails after the row was chosen.
    station.net().store().exec("INSERT INTO faults (operation, code) VALUES ('BRDeleteDriveBase2', ?1)",
                               {static_cast<long long>(0x89A8)});
    ModalScript dialogs;
    button("PushButton_Unmount")->click();
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].kind, "error");
    // The box carries the SDK's code, and its text names the failing call.
    EXPECT_EQ(dialogs.seen()[0].code, 0x89A8);
    EXPECT_EQ(dialogs.seen()[0].text, "Cannot perform unmount operation. Error:BRDeleteDriveBase2:");
    EXPECT_EQ(station.mappedLinks(), std::vector<std::string>{places.file("G")});
    EXPECT_NE(startupMaps().find("[" + places.file("G") + "]"), std::string::npos);
    EXPECT_EQ(rows().size(), 1) << "the list is read again after Disconnect";
    EXPECT_TRUE(view()->topLevelItem(0)->isSelected()) << "the row the user chose stays chosen";
}

TEST_F(Disconnect, aBusyMappingOpensTheListOfItsProcesses) {
    // BusyChild keeps the mapping busy, so Disconnect fails with the mapping still in use.
    station.mapDirectly(places.file("G"), "DATA:sales");
    BusyChild child(places.file("G"));
    engine.ShowUnmountForm();
    select(places.file("G"));
    ModalScript dialogs;
    button("PushButton_Unmount")->click();
    // A busy mapping raises no box; the process list opens instead and the link stays.
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_EQ(station.mappedLinks(), std::vector<std::string>{places.file("G")});
    frmProcessListImpl& processes = *engine.getProcessListForm();
    ASSERT_TRUE(processes.isVisible());
    auto* list = processes.findChild<QTreeWidget*>("ListView_Processes");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QString::number(child.pid()));

    // Kill All ends the only process, and the second Disconnect then removes the mapping without
    // any box.
    processes.findChild<QPushButton*>("PushButton_KillAll")->click();
    EXPECT_TRUE(child.waitKilled());
    button("PushButton_Unmount")->click();
    EXPECT_TRUE(station.mappedLinks().empty());
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(Disconnect, doubleClickOpensTheFileManagerOnTheSelectedMapping) {
    // With the GNOME session variable set, the fake nautilus is the program expected to receive
    // the path.
    tvctest::ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", "1");
    tvctest::FakeProgram nautilus("nautilus");
    station.mapDirectly(places.file("G"), "DATA:public");
    engine.ShowUnmountForm();
    select(places.file("G"));
    // The double-click signal is emitted directly on the first row, which is the only row and the
    // selected one.
    emit view()->itemDoubleClicked(view()->topLevelItem(0), 1);
    EXPECT_EQ(nautilus.arguments(), std::vector<std::string>{places.file("G")});
}

// A listing that fails, at its count or part way, is said, not shown as a shorter list.
TEST_F(Disconnect, aListingThatFailsIsShownAsAnError) {
    station.mapDirectly(places.file("G"), "DATA:public");
    station.mapDirectly(places.file("H"), "DATA:sales");
    // Both calls are tried in turn, the counting call and the call that fetches the entries.
    for (const char* failing : {"BREnumMappedDrives", "BRGetMappedDrives"}) {
        SCOPED_TRACE(failing);
        // The form is hidden first so that each round shows it afresh and lists again.
        engine.getUnmountForm()->hide();
        // The injected fault is used up by the failing call, so each round injects its own.
        station.net().store().addFault(failing, 0x89A8);
        ModalScript dialogs;
        engine.ShowUnmountForm();
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].kind, "error");
        EXPECT_EQ(dialogs.seen()[0].code, 0x89A8);
        EXPECT_EQ(dialogs.seen()[0].text, QStringLiteral("Error at the function ") + failing);
        // A failed listing must leave both links on the workstation.
        EXPECT_EQ(station.mappedLinks().size(), 2u) << "nothing was removed";
    }
}

// The mappings of a connection end with it: after logging out the list is empty
// and the links are gone.
TEST_F(Disconnect, theMappingsOfAnEndedConnectionAreGoneFromTheList) {
    station.mapDirectly(places.file("G"), "DATA:public");
    // Logging out ends the connection that owns the mapping.
    krnLoginEngine().logoutAllConnections();
    ModalScript dialogs;
    engine.ShowUnmountForm();
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_EQ(rows(), QStringList{});
    // The link itself is gone from disk, not just from the list.
    EXPECT_FALSE(tvctest::pathExists(places.file("G")));
}

} // namespace
