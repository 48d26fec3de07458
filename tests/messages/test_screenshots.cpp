// Shows each messaging dialog on a real X server with real data and keeps a
// picture of it for a person to look at.
#include "frmMsgPopupImpl.h"
#include "frmMsgSendImpl.h"
#include "frmMsgSendResultImpl.h"
#include "frmMsgSysConSendImpl.h"
#include "frmSelectSendToUserConnection.h"
#include "guiMessangerEngine.h"
#include "messagingTestSupport.h"
#include "tvcScreenshot.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

// The popup, the send form, its report, the console form and the connection picker are each filled
// through the engine as a user would fill them, then captured. The connections and queues come
// from the station, so the pictures show server-supplied names and numbers.
TEST(MessagingScreenshots, everyDialogWithRealData) {
    // Any platform other than xcb, offscreen included, skips the test.
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    tvctest::MessagingWorkstation station;
    // Two connections let the user form use FS1 and the console form use FS2.
    station.loginAlice("FS1");
    station.loginAlice("FS2");
    guiMessangerEngine engine;

    station.broadcastToAlice("bob", "From: bob.Sales.Acme[3] Lunch at noon in the usual place?");
    station.broadcastToAlice("carol", "From: carol.Sales.Acme[17] The printer on floor 2 is out of paper.");
    engine.onTimeToSpy();
    // bob's text is queued again after the first poll, so the popup holds messages gathered over
    // two polls.
    station.broadcastToAlice("bob", "From: bob.Sales.Acme[3] Lunch at noon in the usual place?");
    engine.onTimeToSpy();
    frmMsgPopupImpl& popup = *engine.getfrmMsgPopupImpl();
    // Makes the first message the current row, so the picture shows a selection.
    popup.messageList()->setCurrentItem(popup.messageList()->topLevelItem(0));
    tvctest::captureWindow(popup, TVC_SCREENSHOT_DIR, "frmMsgPopup", 20);

    // The send tests pass an empty name and -1 here; this call gives a name and the number 7.
    engine.ShowSendToUserForm(station.connection("FS1"), "bob.Sales.Acme", 7);
    frmMsgSendImpl& send = *engine.getfrmMsgSendImpl();
    send.findChild<QLineEdit*>("LineEdit_Message")->setText("Coffee at three?");
    tvctest::captureWindow(send, TVC_SCREENSHOT_DIR, "frmMsgSend", 20);

    // Every recipient is selected before Send, so the report has a row for each one when it is
    // captured.
    send.recipientList()->selectAll();
    send.findChild<QPushButton*>("PushButton_Send")->click();
    tvctest::captureWindow(*engine.getfrmMsgSendResultImpl(), TVC_SCREENSHOT_DIR, "frmMsgSendResult", 20);

    engine.ShowSendToConsoleForm(station.connection("FS2"));
    engine.getfrmMsgSysConSendImpl()->findChild<QLineEdit*>("MsgText")->setText("Backup starts at 22:00");
    tvctest::captureWindow(*engine.getfrmMsgSysConSendImpl(), TVC_SCREENSHOT_DIR, "frmMsgSysConSend", 20);

    engine.showSelectSendToUserConnectionForm();
    tvctest::captureWindow(*engine.getfrmSelectSendToUserConnection(), TVC_SCREENSHOT_DIR,
                           "frmSelectSendToUserConnection", 20);
}
