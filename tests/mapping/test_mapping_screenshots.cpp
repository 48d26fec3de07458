// Shows each mapping dialog on a real X server with real mappings and keeps a
// picture of it for a person to look at.
#include "MapComboBox.h"
#include "frmConfirmationVOSAImpl.h"
#include "frmMountImpl.h"
#include "frmProcessListImpl.h"
#include "frmUnmountImpl.h"
#include "guiMountEngine.h"
#include "mappingTestSupport.h"
#include "tvcScreenshot.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

// Every test starts with a logged-in user and two mappings under the home, G and reports, so the
// dialogs show real rows. SetUp skips unless Qt runs on the xcb platform.
class MappingScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        station.loginAlice();
        station.mapDirectly(station.home() + "/G", "DATA:public");
        station.mapDirectly(station.home() + "/reports", "DATA:sales");
    }
    tvctest::MappingWorkstation station;
    guiMountEngine engine;
};

TEST_F(MappingScreens, mapDialog) {
    engine.ShowMountForm();
    frmMountImpl& dialog = *engine.getMountForm();
    dialog.findChild<QLineEdit*>("LineEdit_Remote")->setText("\\\\FS1\\DATA:sales");
    // Filling the map names before typing H makes the combo box list the existing names behind the
    // typed text.
    dialog.getMapComboBox()->fillMapNames();
    dialog.getMapComboBox()->setEditText("H");
    tvctest::captureWindow(dialog, TVC_SCREENSHOT_DIR, "frmMount", 20);
}

TEST_F(MappingScreens, disconnectDialog) {
    engine.ShowUnmountForm();
    frmUnmountImpl& dialog = *engine.getUnmountForm();
    auto* view = dialog.findChild<QTreeWidget*>("ListView_Mounts");
    // Both rows come from the SetUp mappings. Selecting the second one puts a chosen row in the
    // picture.
    ASSERT_EQ(view->topLevelItemCount(), 2);
    view->topLevelItem(1)->setSelected(true);
    tvctest::captureWindow(dialog, TVC_SCREENSHOT_DIR, "frmUnmount", 20);
}

TEST_F(MappingScreens, processList) {
    // The child keeps G busy, so the process list has a row to show.
    tvctest::BusyChild child(station.home() + "/G");
    engine.ShowProcessList(station.home() + "/G");
    tvctest::captureWindow(*engine.getProcessListForm(), TVC_SCREENSHOT_DIR, "frmProcessList", 20);
}

TEST_F(MappingScreens, credentialStoreConfirmation) {
    engine.ShowMountForm();
    // The mode variable is set before the toggle and stays set until the end of the test.
    tvctest::ScopedEnv mode("DEBUG_LOGIN_FORM_STARTUP_MODE", "6");
    if (::geteuid() == 0) {
        // As root, only the effective id changes for the toggle. The saved id stays 0, so the
        // switch back succeeds.
        ASSERT_EQ(::setresuid(0, 65534, 0), 0);
        engine.getMountForm()->CheckBox_StartupMount_toggled(true);
        ASSERT_EQ(::setresuid(0, 0, 0), 0);
    } else {
        // Without root, the toggle runs as the current user.
        engine.getMountForm()->CheckBox_StartupMount_toggled(true);
    }
    tvctest::captureWindow(*engine.getMountForm()->getConfirmationVOSA(), TVC_SCREENSHOT_DIR, "frmConfirmationVOSA", 5);
}

} // namespace
