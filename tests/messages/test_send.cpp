// Sending: the recipient list, messages to users and groups, the per-recipient
// report, messages to a server console and the two connection pickers.
#include "ConnectionsView.h"
#include "bcpErrorCodes.h"
#include "frmMsgPopupImpl.h"
#include "frmMsgSendImpl.h"
#include "frmMsgSendResultImpl.h"
#include "frmMsgSysConSendImpl.h"
#include "frmSelectSendToConsoleConnection.h"
#include "frmSelectSendToUserConnection.h"
#include "guiMessangerEngine.h"
#include "lvSendResultItem.h"
#include "messagingTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets a new workstation with alice logged in and a new engine. Because engine is
// declared after station, it is built after the station and destroyed before it.
class SendTest : public ::testing::Test {
protected:
    // After the login, fs1 holds the FS1 connection, which open() and the console test use.
    void SetUp() override {
        station.loginAlice();
        fs1 = station.connection("FS1");
    }
    frmMsgSendImpl& send() { return *engine.getfrmMsgSendImpl(); }
    QTreeWidget& recipients() { return *send().recipientList(); }
    frmMsgSendResultImpl& report() { return *engine.getfrmMsgSendResultImpl(); }
    // For column 0 each row is "text@number": a row showing "  bob.Sales.Acme" with 3 in column 1
    // becomes "  bob.Sales.Acme@3". A group row has an empty column 1, so it gives "  Crew@". Any
    // other column returns its text unchanged.
    std::vector<QString> rows(QTreeWidget& list, int column = 0) {
        std::vector<QString> result;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            result.push_back(list.topLevelItem(row)->text(column) +
                             (column == 0 ? "@" + list.topLevelItem(row)->text(1) : QString()));
        return result;
    }
    // Opens the user form on FS1 with an empty name and -1 as the number.
    void open() { engine.ShowSendToUserForm(fs1, std::string(), -1); }
    void type(const QString& text) { send().findChild<QLineEdit*>("LineEdit_Message")->setText(text); }
    // The first two characters of column 0 are the mark, "* " or two spaces, so they are dropped
    // before comparing. A name on several rows selects all of them: "bob.Sales.Acme" selects both
    // 3 and 7.
    void selectNames(std::initializer_list<const char*> names) {
        recipients().clearSelection();
        for (const char* name : names)
            for (int row = 0; row < recipients().topLevelItemCount(); ++row)
                if (recipients().topLevelItem(row)->text(0).mid(2) == name)
                    recipients().topLevelItem(row)->setSelected(true);
    }
    void pressSend() { send().findChild<QPushButton*>("PushButton_Send")->click(); }

    tvctest::MessagingWorkstation station;
    absConnection fs1;
    guiMessangerEngine engine;
};

TEST_F(SendTest, theListShowsLoggedInObjectsUsersOnlyOrGroups) {
    open();
    ASSERT_TRUE(send().isVisible());
    EXPECT_EQ(send().findChild<QLabel*>("TextLabel_Connection")->text(), "FS1/alice.Sales.Acme");
    // Sorted by name without the own-connection mark.
    EXPECT_EQ(rows(recipients()),
              (std::vector<QString>{"* alice.Sales.Acme@1", "  bob.Sales.Acme@3", "  bob.Sales.Acme@7",
                                    "  carol.Sales.Acme@17", "  Gateway.Sales.Acme@9"}));
    // Send starts disabled: no text has been typed and no row is selected.
    EXPECT_FALSE(send().findChild<QPushButton*>("PushButton_Send")->isEnabled());

    // With users only, four rows remain; the Gateway object is hidden.
    send().findChild<QCheckBox*>("CheckBox_ShowUsers")->setChecked(true);
    EXPECT_EQ(rows(recipients()).size(), 4u) << "Gateway is no user object";

    // Sorting column 1 compares values. A text sort would give 1, 17, 3, 7; the expected order is
    // 1, 3, 7, 17.
    recipients().sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(rows(recipients(), 1), (std::vector<QString>{"1", "3", "7", "17"})) << "numbers sort by value";

    // Each click toggles between objects and groups. The label then offers the other mode, so in
    // groups mode it reads "Show &Users".
    QPushButton* sweetch = send().findChild<QPushButton*>("PushButton_Sweetch");
    sweetch->click();
    EXPECT_EQ(sweetch->text(), "Show &Users");
    EXPECT_EQ(rows(recipients()), (std::vector<QString>{"  Crew@", "  Night@", "  Team@"}));
    // In groups mode the users-only box has no effect: the list still shows the three groups.
    send().findChild<QCheckBox*>("CheckBox_ShowUsers")->setChecked(false);
    EXPECT_EQ(rows(recipients()).size(), 3u) << "groups mode stays";
    // The box is now off, so switching back shows all five objects, Gateway included.
    sweetch->click();
    EXPECT_EQ(rows(recipients()).size(), 5u) << "back to every object";
}

// Selecting bob picks both of his rows, so three connections get the message. Each copy starts
// with the header "From: alice.Sales.Acme[1] ", alice's name and her own connection number 1. The
// report then lists the rows sorted, and the form keeps its text.
TEST_F(SendTest, aMessageToUsersCarriesTheSenderHeaderAndIsReported) {
    open();
    type("Lunch at noon");
    selectNames({"carol.Sales.Acme", "bob.Sales.Acme"});
    pressSend();
    const std::string sent = "From: alice.Sales.Acme[1] Lunch at noon";
    EXPECT_EQ(station.queueAt("FS1", 3), std::vector<std::string>{sent});
    EXPECT_EQ(station.queueAt("FS1", 7), std::vector<std::string>{sent});
    EXPECT_EQ(station.queueAt("FS1", 17), std::vector<std::string>{sent});
    ASSERT_TRUE(report().isVisible());
    EXPECT_EQ(rows(*report().reportList()),
              (std::vector<QString>{"  bob.Sales.Acme@3", "  bob.Sales.Acme@7", "  carol.Sales.Acme@17"}));
    EXPECT_EQ(report().reportList()->topLevelItem(0)->text(2), "Message sent");
    EXPECT_TRUE(send().isVisible()) << "the dialog stays open with its text";
    EXPECT_EQ(send().findChild<QLineEdit*>("LineEdit_Message")->text(), "Lunch at noon");
}

// Team and Crew together cover connections 1, 3, 7 and 17. bob is in both groups, yet each queue
// holds exactly one copy, and the report has one row per connection.
TEST_F(SendTest, groupsExpandAndEveryConnectionGetsTheMessageOnce) {
    open();
    send().findChild<QPushButton*>("PushButton_Sweetch")->click();
    type("Meeting");
    // bob is in both groups.
    selectNames({"Team", "Crew"});
    pressSend();
    const std::string sent = "From: alice.Sales.Acme[1] Meeting";
    for (int number : {1, 3, 7, 17})
        EXPECT_EQ(station.queueAt("FS1", number), std::vector<std::string>{sent}) << number;
    EXPECT_EQ(report().reportList()->topLevelItemCount(), 4);

    // Sent to herself (alice is in Team): the next poll shows it in her popup.
    engine.onTimeToSpy();
    // The popup shows the message text with its sender header, exactly as it was queued.
    ASSERT_TRUE(engine.getfrmMsgPopupImpl()->isVisible());
    ASSERT_EQ(engine.getfrmMsgPopupImpl()->messageList()->topLevelItemCount(), 1);
    EXPECT_EQ(engine.getfrmMsgPopupImpl()->messageList()->topLevelItem(0)->text(0), QString::fromStdString(sent));
}

// Both bob and carol are selected, but double-clicking carol's row sends to her alone. Connection
// 17 gets one message and bob's connection 3 gets none.
TEST_F(SendTest, doubleClickSendsToThatRowAlone) {
    open();
    type("Only you");
    selectNames({"bob.Sales.Acme", "carol.Sales.Acme"});
    QTreeWidgetItem* carol = nullptr;
    for (int row = 0; row < recipients().topLevelItemCount(); ++row)
        if (recipients().topLevelItem(row)->text(0).contains("carol"))
            carol = recipients().topLevelItem(row);
    ASSERT_NE(carol, nullptr);
    emit recipients().itemDoubleClicked(carol, 0);
    EXPECT_EQ(station.queueAt("FS1", 17).size(), 1u);
    EXPECT_TRUE(station.queueAt("FS1", 3).empty());
}

// The first case has no text, so an error box appears and nothing is sent. The second case sends
// to group Night in groups mode and shows no box. After that, only connection 17 holds a message.
TEST_F(SendTest, nothingIsSentWithoutTextOrRecipients) {
    open();
    tvctest::BoxWatch boxes;
    struct Case {
        const char* text;
        bool groups;
        const char* select;
        const char* box;
    };
    const Case cases[] = {
        {"", false, "bob.Sales.Acme", "You must enter message text before sending a message."},
        {"Night shift", true, "Night", nullptr}, // carol is online
    };
    for (const Case& c : cases) {
        // Sweetch is clicked only when the mode differs, because each click toggles it.
        if (c.groups != send().isGroupsMode())
            send().findChild<QPushButton*>("PushButton_Sweetch")->click();
        type(c.text);
        selectNames({c.select});
        pressSend();
    }
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Tarvex Message Error:");
    EXPECT_EQ(boxes.boxes()[0].text, cases[0].box);
    EXPECT_EQ(station.queueAt("FS1", 17).size(), 1u);

    // Deleting connection 17 leaves Night with no logged-in member. Sending to it again gives the
    // second box.
    station.store().exec("DELETE FROM connections WHERE number = 17");
    selectNames({"Night"});
    pressSend();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "No users were selected.");
}

TEST_F(SendTest, aLongMessageIsCutAtACharacterBoundaryWithinTheLimit) {
    open();
    // 800 two-byte characters are far above the buffer. The stored text must be at most
    // MessageBufferSize - 1 bytes and more than MessageBufferSize - 3, so at most two bytes are
    // lost when the cut lands inside a character.
    type(QString(800, QChar(0x00E9))); // 1600 bytes in UTF-8
    selectNames({"bob.Sales.Acme"});
    pressSend();
    const std::vector<std::string> queued = station.queueAt("FS1", 3);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_LE(queued[0].size(), frmMsgSendImpl::MessageBufferSize - 1);
    EXPECT_GT(queued[0].size(), frmMsgSendImpl::MessageBufferSize - 3);
    // Decoding and re-encoding must give back the same bytes, so no half character was left at the
    // end.
    EXPECT_EQ(QString::fromUtf8(queued[0].data(), static_cast<int>(queued[0].size())).toUtf8(),
              QByteArray::fromStdString(queued[0]))
        << "valid UTF-8";
}

// FS1 stops answering before the form opens. One error with NO_SUCH_SERVER is reported, the list
// stays empty, and Send stays disabled.
TEST_F(SendTest, aServerThatStopsAnsweringIsReportedAndTheListStaysEmpty) {
    tvctest::BoxWatch boxes;
    station.setReachable("FS1", false);
    open();
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_EQ(boxes.errors()[0].first, BCP::NO_SUCH_SERVER);
    EXPECT_EQ(recipients().topLevelItemCount(), 0);
    EXPECT_FALSE(send().findChild<QPushButton*>("PushButton_Send")->isEnabled());
}

TEST_F(SendTest, theReportPairsRecipientsWithResultsOrRefusesMismatchedLists) {
    using R = BCP::bcpMessanger2;
    // alice has number -1 and shows an empty number column. Recipients and results are paired by
    // position, and the report sorts the rows by name, so alice comes first.
    std::list<absObject> recipients{absObject("bob", 3), absObject("alice", -1), absObject("carol", 17)};
    std::list<R::SEND_RESULT> results{R::SEND_OK, R::SEND_INVALID_CONNECTION, R::SEND_QUEUE_FULL};
    engine.ShowSendResult(recipients, results);
    QTreeWidget& list = *report().reportList();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    std::vector<std::pair<QString, R::SEND_RESULT>> shown;
    for (int row = 0; row < 3; ++row)
        shown.emplace_back(list.topLevelItem(row)->text(0) + "@" + list.topLevelItem(row)->text(1),
                           dynamic_cast<lvSendResultItem*>(list.topLevelItem(row))->getResult());
    EXPECT_EQ(shown, (std::vector<std::pair<QString, R::SEND_RESULT>>{{"  alice@", R::SEND_INVALID_CONNECTION},
                                                                      {"  bob@3", R::SEND_OK},
                                                                      {"  carol@17", R::SEND_QUEUE_FULL}}));
    EXPECT_EQ(list.topLevelItem(0)->text(2).toStdString(), BCP::toString(R::SEND_INVALID_CONNECTION));
    // The icons follow the codes: bob's differs from the others'.
    const QImage sent = list.topLevelItem(1)->icon(0).pixmap(16).toImage();
    EXPECT_NE(sent, list.topLevelItem(0)->icon(0).pixmap(16).toImage());
    EXPECT_EQ(list.topLevelItem(0)->icon(0).pixmap(16).toImage(), list.topLevelItem(2)->icon(0).pixmap(16).toImage());

    report().hide();
    // Three recipients against two results throws a bcpException with code 0. The report is
    // cleared and stays hidden.
    results.pop_back();
    try {
        engine.ShowSendResult(recipients, results);
        FAIL() << "no exception";
    } catch (const bcpException& e) {
        EXPECT_EQ(e.getCode(), 0);
        EXPECT_EQ(e.getDescription(), "Invalid response from server");
    }
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_FALSE(report().isVisible());
}

// The steps are: Send with empty text, then send text that has a character outside Latin-1, then
// send while the server is unreachable. Each step adds one box, and only the second step reaches
// the console.
TEST_F(SendTest, consoleMessagesGoOutAsLatin1AndTheOutcomeIsToldInABox) {
    tvctest::BoxWatch boxes;
    engine.ShowSendToConsoleForm(fs1);
    frmMsgSysConSendImpl& console = *engine.getfrmMsgSysConSendImpl();
    ASSERT_TRUE(console.isVisible());
    EXPECT_EQ(console.findChild<QLabel*>("TextLabel_Connection")->text(), "FS1/alice.Sales.Acme");
    QLineEdit* text = console.findChild<QLineEdit*>("MsgText");
    QPushButton* sendButton = console.findChild<QPushButton*>("PushButton_Send");

    sendButton->click();
    text->setText(QString::fromUtf8("Grüße € "));
    sendButton->click();
    // Each character arrives as one byte; €, which has no Latin-1 code, arrives as '?'.
    EXPECT_EQ(station.consoleOf("FS1"), std::vector<std::string>{"Gr\xfc\xdf"
                                                                 "e ? "});
    EXPECT_EQ(text->selectedText(), QString::fromUtf8("Grüße € ")) << "kept and selected for the next send";

    // With FS1 unreachable the send fails. The text is not selected again, and the console still
    // holds only the first message.
    station.setReachable("FS1", false);
    text->deselect();
    sendButton->click();
    EXPECT_TRUE(text->selectedText().isEmpty());
    EXPECT_EQ(station.consoleOf("FS1").size(), 1u);

    std::vector<std::pair<QString, QString>> shown;
    for (const tvctest::ShownBox& box : boxes.boxes())
        shown.emplace_back(box.caption, box.text);
    EXPECT_EQ(shown, (std::vector<std::pair<QString, QString>>{
                         {"Tarvex Message Error:", "You must enter message text before sending a message."},
                         {"Send message to system console", "Message sent to server FS1."},
                         {"Send message to system console", "Message not sent to server FS1."}}));
}

// alice is also logged in to FS2. Both pickers show only her two connections, hide the primary
// button, and, after FS2 is chosen, close and open their dialog on FS2.
TEST_F(SendTest, pickersOpenTheirDialogOnTheChosenConnection) {
    station.loginAlice("FS2");
    struct Case {
        bool console;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        frmConnectionsImpl* picker;
        QDialog* target;
        if (c.console) {
            engine.showSelectSendToConsoleConnectionForm();
            picker = engine.getfrmSelectSendToConsoleConnection();
            target = engine.getfrmMsgSysConSendImpl();
        } else {
            engine.showSelectSendToUserConnectionForm();
            picker = engine.getfrmSelectSendToUserConnection();
            target = engine.getfrmMsgSendImpl();
        }
        ASSERT_TRUE(picker->isVisible());
        EXPECT_EQ(picker->windowTitle(), "Tarvex Send Message");
        EXPECT_FALSE(picker->findChild<QPushButton*>("pushButton_Primary")->isVisible());
        ConnectionsView* view = picker->connectionsView();
        ASSERT_EQ(view->topLevelItemCount(), 2) << "connections only, no tree logins";
        for (int row = 0; row < view->topLevelItemCount(); ++row)
            if (view->topLevelItem(row)->text(view->resourceColumn()).contains("FS2"))
                view->setCurrentItem(view->topLevelItem(row));
        picker->findChild<QPushButton*>("PushButton_Action")->click();
        EXPECT_FALSE(picker->isVisible());
        ASSERT_TRUE(target->isVisible());
        EXPECT_EQ(target->findChild<QLabel*>("TextLabel_Connection")->text(), "FS2/alice.Sales.Acme");
    }
    // The user form was opened on FS2, so its list holds that server's objects: alice at 1 and
    // dave at 2.
    EXPECT_EQ(rows(recipients()), (std::vector<QString>{"* alice.Sales.Acme@1", "  dave.Sales.Acme@2"}));
}

// The dialogs are shown when the engine goes out of scope. The QPointers become null only if the
// engine deleted them.
TEST(MessangerEngineLife, destroyingTheEngineDeletesVisibleDialogs) {
    tvctest::MessagingWorkstation station;
    station.loginAlice();
    QPointer<QDialog> popup;
    QPointer<QDialog> send;
    {
        guiMessangerEngine engine;
        engine.showPopupForm();
        engine.ShowSendToUserForm(station.connection("FS1"), std::string(), -1);
        popup = engine.getfrmMsgPopupImpl();
        send = engine.getfrmMsgSendImpl();
        ASSERT_TRUE(popup->isVisible());
    }
    EXPECT_TRUE(popup.isNull());
    EXPECT_TRUE(send.isNull());
}

} // namespace
