// Return on a focused button of the send dialogs and their connection picker,
// which have no default button: the focus reaches the button by Tab, Return
// does what the button says, and Return in a box or list presses none.
#include "ConnectionsView.h"
#include "frmConnectionsImpl.h"
#include "frmMsgPopupImpl.h"
#include "frmMsgSendImpl.h"
#include "frmMsgSendResultImpl.h"
#include "frmMsgSysConSendImpl.h"
#include "frmSelectSendToUserConnection.h"
#include "guiMessangerEngine.h"
#include "messagingTestSupport.h"
#include "returnKey.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tvctest::returnOn;

class MessagesReturnKey : public ::testing::Test {
protected:
    void SetUp() override {
        station.loginAlice();
        fs1 = station.connection("FS1");
    }
    // Return in the widget presses no button of its window.
    static void returnPressesNone(QWidget* widget) {
        ASSERT_TRUE(tvctest::tabTo(widget));
        tvctest::ClickedButtons clicked(*widget->window());
        QTest::keyClick(widget, Qt::Key_Return);
        EXPECT_TRUE(clicked.names().isEmpty()) << widget->objectName().toStdString();
    }

    tvctest::MessagingWorkstation station;
    absConnection fs1;
    guiMessangerEngine engine;
};

TEST_F(MessagesReturnKey, sendDialog) {
    tvctest::BoxWatch boxes;
    engine.ShowSendToUserForm(fs1, std::string(), -1);
    frmMsgSendImpl& send = *engine.getfrmMsgSendImpl();
    ASSERT_TRUE(tvctest::activate(send));
    send.findChild<QLineEdit*>("LineEdit_Message")->setText("Lunch");
    QTreeWidget& recipients = *send.recipientList();
    for (int row = 0; row < recipients.topLevelItemCount(); ++row)
        recipients.topLevelItem(row)->setSelected(recipients.topLevelItem(row)->text(1) == "17");

    ASSERT_NO_FATAL_FAILURE(returnPressesNone(&recipients));
    EXPECT_EQ(returnOn(send.findChild<QPushButton*>("PushButton_Send")), QStringList{"PushButton_Send"});
    EXPECT_EQ(station.queueAt("FS1", 17), std::vector<std::string>{"From: alice.Sales.Acme[1] Lunch"});
    engine.getfrmMsgSendResultImpl()->hide();
    ASSERT_TRUE(tvctest::activate(send));
    ASSERT_NO_FATAL_FAILURE(returnPressesNone(&recipients));
    QPushButton* sweetch = send.findChild<QPushButton*>("PushButton_Sweetch");
    EXPECT_EQ(returnOn(sweetch), QStringList{"PushButton_Sweetch"});
    EXPECT_EQ(sweetch->text(), "Show &Users");
    EXPECT_EQ(returnOn(send.findChild<QPushButton*>("PushButton_Close")), QStringList{"PushButton_Close"});
    EXPECT_FALSE(send.isVisible());
    EXPECT_EQ(station.queueAt("FS1", 17).size(), 1u);
}

TEST_F(MessagesReturnKey, consoleDialog) {
    tvctest::BoxWatch boxes;
    engine.ShowSendToConsoleForm(fs1);
    frmMsgSysConSendImpl& console = *engine.getfrmMsgSysConSendImpl();
    ASSERT_TRUE(tvctest::activate(console));
    auto* text = console.findChild<QLineEdit*>("MsgText");
    text->setText("Reboot");
    EXPECT_EQ(returnOn(console.findChild<QPushButton*>("PushButton_Send")), QStringList{"PushButton_Send"});
    EXPECT_EQ(station.consoleOf("FS1"), std::vector<std::string>{"Reboot"});
    ASSERT_TRUE(tvctest::activate(console));
    EXPECT_EQ(returnOn(console.findChild<QPushButton*>("PushButton_Close")), QStringList{"PushButton_Close"});
    EXPECT_FALSE(console.isVisible());
    EXPECT_EQ(station.consoleOf("FS1").size(), 1u);
}

TEST_F(MessagesReturnKey, connectionPicker) {
    engine.showSelectSendToUserConnectionForm();
    frmConnectionsImpl& picker = *engine.getfrmSelectSendToUserConnection();
    ASSERT_TRUE(tvctest::activate(picker));
    ConnectionsView* view = picker.connectionsView();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    view->setCurrentItem(view->topLevelItem(0));
    ASSERT_NO_FATAL_FAILURE(returnPressesNone(view));
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(returnOn(picker.findChild<QPushButton*>("PushButton_Action")), QStringList{"PushButton_Action"});
    EXPECT_FALSE(picker.isVisible());
    EXPECT_TRUE(engine.getfrmMsgSendImpl()->isVisible());
}

TEST_F(MessagesReturnKey, receivedMessages) {
    frmMsgPopupImpl& popup = *engine.getfrmMsgPopupImpl();
    for (const char* text : {"a", "b", "c"})
        popup.addMsg(text, fs1);
    popup.show();
    ASSERT_TRUE(tvctest::activate(popup));
    QTreeWidget& list = *popup.messageList();
    list.setCurrentItem(list.topLevelItem(0));
    ASSERT_NO_FATAL_FAILURE(returnPressesNone(&list));
    EXPECT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(returnOn(popup.findChild<QPushButton*>("PushButton_Clear")), QStringList{"PushButton_Clear"});
    EXPECT_EQ(list.topLevelItemCount(), 2);
    ASSERT_NO_FATAL_FAILURE(returnPressesNone(&list));
    EXPECT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(returnOn(popup.findChild<QPushButton*>("PushButton_Reply")), QStringList{"PushButton_Reply"});
    EXPECT_TRUE(engine.getfrmMsgSendImpl()->isVisible());
    ASSERT_TRUE(tvctest::activate(popup));
    // The keypad's Enter is Return's twin.
    EXPECT_EQ(returnOn(popup.findChild<QPushButton*>("PushButton_ClearAll"), false, Qt::Key_Enter),
              QStringList{"PushButton_ClearAll"});
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

// Clear takes its message out of the list and greys itself on the way: the focus comes
// back to Clear (the next message is selected) or to the list, never to Clear All, and
// Return again clears one message at most.
TEST_F(MessagesReturnKey, returnAfterClearNeverClearsTheRest) {
    frmMsgPopupImpl& popup = *engine.getfrmMsgPopupImpl();
    for (const char* text : {"a", "b", "c"})
        popup.addMsg(text, fs1);
    popup.show();
    ASSERT_TRUE(tvctest::activate(popup));
    QTreeWidget& list = *popup.messageList();
    list.setCurrentItem(list.topLevelItem(0));
    auto* clearAll = popup.findChild<QPushButton*>("PushButton_ClearAll");
    EXPECT_EQ(returnOn(popup.findChild<QPushButton*>("PushButton_Clear")), QStringList{"PushButton_Clear"});
    EXPECT_EQ(list.topLevelItemCount(), 2);
    EXPECT_NE(QApplication::focusWidget(), clearAll);
    tvctest::ClickedButtons clicked(popup);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(clicked.names().contains("PushButton_ClearAll"));
    EXPECT_GE(list.topLevelItemCount(), 1) << "every message was cleared";
}

// Clear pressed again and again takes one message each time; with the last one gone it greys
// itself, and the focus goes to the list, not on to Clear All: a message that arrives then
// is not cleared by the next Return, unread.
TEST_F(MessagesReturnKey, returnAfterTheLastClearLeavesTheNextMessage) {
    frmMsgPopupImpl& popup = *engine.getfrmMsgPopupImpl();
    for (const char* text : {"a", "b"})
        popup.addMsg(text, fs1);
    popup.show();
    ASSERT_TRUE(tvctest::activate(popup));
    QTreeWidget& list = *popup.messageList();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.topLevelItem(0)).center());
    auto* clear = popup.findChild<QPushButton*>("PushButton_Clear");
    EXPECT_EQ(returnOn(clear), QStringList{"PushButton_Clear"});
    ASSERT_EQ(list.topLevelItemCount(), 1);
    ASSERT_EQ(QApplication::focusWidget(), clear);
    QTest::keyClick(clear, Qt::Key_Return);
    ASSERT_EQ(list.topLevelItemCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), &list) << tvctest::focusName();

    popup.addMsg("arrived meanwhile", fs1);
    tvctest::ClickedButtons clicked(popup);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(clicked.names().isEmpty()) << clicked.names().join(",").toStdString();
    EXPECT_EQ(list.topLevelItemCount(), 1);
}

} // namespace
