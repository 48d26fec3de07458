// Shows the connections dialog on a real X server with real connections and
// keeps a picture of it, for a person to look at; the test checks that a
// picture of the dialog's own size with more than a few colours came out.
#include "browseTestSupport.h"
#include "frmConnectionsImpl.h"
#include "tvcScreenshot.h"

#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

TEST(ConnectionsScreenshot, dialogWithTreesAndConnections) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    tvctest::BrowseWorkstation station;
    station.loginEveryone();

    frmConnectionsImpl dialog;
    dialog.setShowTrees(true);
    dialog.setInfoText("Select a connection and press Detach to end it. Logging out of a tree ends the "
                       "connections made through it.");
    dialog.setActionButtonText("&Detach");
    tvctest::captureWindow(dialog, TVC_SCREENSHOT_DIR, "frmConnections", 20);
}
