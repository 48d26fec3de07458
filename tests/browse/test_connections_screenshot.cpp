// Shows the connections dialog on a real X server with real connections and
// keeps a picture of it, for a person to look at; the test checks that a
// picture of the dialog's own size with more than a few colours came out.
#include "browseTestSupport.h"
#include "frmConnectionsImpl.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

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
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(200);
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(dialog.winId());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), dialog.size());
    const QImage image = picture.toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << "an empty picture";
    QDir().mkpath(TVC_SCREENSHOT_DIR);
    EXPECT_TRUE(picture.save(QString(TVC_SCREENSHOT_DIR) + "/frmConnections.png"));
}
