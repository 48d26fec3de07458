// Pictures of the choosers and connections dialogs of this folder on a real X
// server, for a person to look at; each must come out with more than a few colours.
#include "BRDirectoryView.h"
#include "browseTestSupport.h"
#include "frmAllConnections.h"
#include "frmMountImpl.h"
#include "frmSelectBRDirBaseImpl.h"
#include "frmSelectDirectoryImpl.h"
#include "frmSelectMountConnection.h"
#include "frmSelectTreeToChangePassword.h"
#include "guiLoginEngine.h"
#include "guiMountEngine.h"
#include "krnOptionsEngine.h"
#include "remoteTestSupport.h"
#include "tvcScreenshot.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    // Any platform other than xcb, offscreen included, skips the whole test here, before its body
    // builds a workstation or a window.
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
    }
};

TEST_F(ScreenshotTest, remoteDirectoryChooserWithAnOpenedServer) {
    tvctest::RemoteWorkstation station;
    // The chooser lists what this login opens, so the FS1, SYS, public, doc path walked below must
    // lie under it.
    station.loginTree("alice", "Acme", "alice-pw", "ACME");
    frmSelectBRDirBaseImpl chooser;
    chooser.show();
    BRDirectoryView& view = *chooser.directoryView();
    QTreeWidgetItem* item = nullptr;
    // Each name is looked up under the item found before it, starting from no item, and is
    // expanded so the picture shows an opened path. ASSERT_NE ends the test when a level is
    // missing, before the null item would be used.
    for (const char* name : {"FS1", "SYS", "public", "doc"}) {
        item = tvctest::childNamed(view, item, name);
        ASSERT_NE(item, nullptr);
        item->setExpanded(true);
    }
    // The last item, doc, is closed again and made current, so the picture shows the chosen folder
    // highlighted and not opened.
    item->setExpanded(false);
    view.setCurrentItem(item);
    tvctest::captureWindow(chooser, TVC_SCREENSHOT_DIR, "frmSelectBRDirBase", 20);
}

TEST_F(ScreenshotTest, connectionsDialogsOfTheLoginEngine) {
    tvctest::BrowseWorkstation station;
    station.loginEveryone();
    guiLoginEngine login;
    krnOptionsEngine options;
    // The options engine is attached before either dialog is built on the login engine.
    login.setkrnOptionsEngine(&options);
    frmAllConnections all(&login);
    tvctest::captureWindow(all, TVC_SCREENSHOT_DIR, "frmAllConnections", 20);
    frmSelectTreeToChangePassword trees(&login);
    tvctest::captureWindow(trees, TVC_SCREENSHOT_DIR, "frmSelectTreeToChangePassword", 20);
}

TEST_F(ScreenshotTest, mountConnectionChooserAndLocalDirectoryChooser) {
    tvctest::BrowseWorkstation station;
    station.loginEveryone();
    guiMountEngine engine;
    tvctest::captureWindow(*engine.getSelectMountConnection(), TVC_SCREENSHOT_DIR, "frmSelectMountConnection", 20);
    // The local path is set before onMoreLocal, so the directory chooser it brings up has
    // /usr/share to show.
    engine.getMountForm()->setLocalPath("/usr/share");
    engine.getMountForm()->onMoreLocal();
    tvctest::captureWindow(*engine.getMountForm()->getSelectDirectory(), TVC_SCREENSHOT_DIR, "frmSelectDirectory", 10);
}

} // namespace
