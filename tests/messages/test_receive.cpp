// Receiving: the reader drains the workstation's queues, the poll hands what it
// read to the popup, and the popup counts repeats, decodes and answers.
#include "bcpErrorCodes.h"
#include "frmMsgPopupImpl.h"
#include "frmMsgSendImpl.h"
#include "guiMessage.h"
#include "guiMessangerEngine.h"
#include "messagingTestSupport.h"
#include "msgReader.h"
#include "returnKey.h"
#include "tvcCodePage.h"
#include "tvcTestSupport.h"
#include "tvcToolTip.h"
#include "vkBusyWait.h"

#include <QApplication>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Flattens read messages into "server:text" strings in list order, so one vector comparison checks
// both which connection each message came from and the order the reader returned them in; an empty
// list gives an empty vector.
std::vector<std::string> texts(const std::list<absMessage>& messages) {
    std::vector<std::string> result;
    for (const absMessage& message : messages)
        result.push_back(message.getConnection().getServer() + ":" + message.getText());
    return result;
}

TEST(MessageReader, drainsEveryConnectionInOrderAndSkipsOneThatFails) {
    tvctest::MessagingWorkstation station;
    // Each call builds a new msgReader, so the later "read once" check is shown by the
    // workstation's queues being drained, not by anything the reader keeps between calls.
    EXPECT_TRUE(msgReader().readMessages().empty()) << "no connections, no messages";
    station.loginAlice("FS1");
    station.loginAlice("FS2");
    const absConnection fs1 = station.connection("FS1");
    const absConnection fs2 = station.connection("FS2");
    for (const char* text : {"one", "two", "three"})
        station.queueFor(fs1, text);
    station.queueFor(fs2, "four");

    EXPECT_EQ(texts(msgReader().readMessages()),
              (std::vector<std::string>{"FS1:one", "FS1:two", "FS1:three", "FS2:four"}));
    EXPECT_TRUE(msgReader().readMessages().empty()) << "each message is read once";

    station.queueFor(fs1, "five");
    station.queueFor(fs2, "six");
    station.setReachable("FS1", false);
    tvctest::TraceCapture trace;
    // FS1's failure is absorbed per connection: FS2's message still comes back and exactly one
    // trace line with that code is written, instead of the whole read throwing.
    EXPECT_EQ(texts(msgReader().readMessages()), std::vector<std::string>{"FS2:six"});
    EXPECT_EQ(trace.matching("Exception: Code: 8847").size(), 1u);
    station.setReachable("FS1", true);
    // "five" stayed queued while FS1 was unreachable and comes back on the first read after; it is
    // alone because FS2's queue was drained just above.
    EXPECT_EQ(texts(msgReader().readMessages()), std::vector<std::string>{"FS1:five"}) << "read again next time";
}

TEST(MessageReader, takesAtMostItsShareFromOneConnectionPerCall) {
    tvctest::MessagingWorkstation station;
    station.loginAlice();
    const absConnection fs1 = station.connection("FS1");
    // Queues 20 more than the per-call cap; with a cap of N the first read returns m0 to m(N-1)
    // and the second returns the other 20, starting at mN, so the cap keeps arrival order and
    // drops nothing.
    const int queued = msgReader::MaxMessagesPerConnection + 20;
    station.store().transaction([&] {
        for (int i = 0; i < queued; ++i)
            station.queueFor(fs1, "m" + std::to_string(i));
    });
    const std::list<absMessage> first = msgReader().readMessages();
    ASSERT_EQ(first.size(), static_cast<std::size_t>(msgReader::MaxMessagesPerConnection));
    EXPECT_EQ(first.front().getText(), "m0");
    const std::list<absMessage> rest = msgReader().readMessages();
    ASSERT_EQ(rest.size(), 20u);
    EXPECT_EQ(rest.front().getText(), "m" + std::to_string(msgReader::MaxMessagesPerConnection));
}

// A fault while fetching the connection list itself is not absorbed the way one unreachable
// connection is: readMessages throws bcpException.
TEST(MessageReader, aFailingConnectionListIsThrown) {
    tvctest::MessagingWorkstation station;
    station.loginAlice();
    station.store().addFault("getConnectedReferences", BCP::INVALID_CONNECTION);
    EXPECT_THROW(msgReader().readMessages(), bcpException);
}

// Logs alice in before each test; the helpers read the popup's list by row, and the full-text view
// and "n of m" field by object name; message() assumes every row is a guiMessage.
class ReceiveTest : public ::testing::Test {
protected:
    void SetUp() override { station.loginAlice(); }
    frmMsgPopupImpl& popup() { return *engine.getfrmMsgPopupImpl(); }
    QTreeWidget& list() { return *popup().messageList(); }
    QString cell(int row, int column) { return list().topLevelItem(row)->text(column); }
    guiMessage& message(int row) { return *dynamic_cast<guiMessage*>(list().topLevelItem(row)); }
    QString fullText() { return popup().findChild<QTextEdit*>("TextEdit_Full_Message")->toPlainText(); }
    QString numberField() { return popup().findChild<QLineEdit*>("LineEdit_Message_Number")->text(); }
    void select(int row) { list().setCurrentItem(list().topLevelItem(row)); }

    tvctest::MessagingWorkstation station;
    guiMessangerEngine engine;
};

// The timer's settings are checked, but each round is then run by calling onTimeToSpy directly, so
// nothing waits on the clock.
TEST_F(ReceiveTest, theRepeatingTwoSecondPollShowsBroadcastsInThePopup) {
    const QTimer* timer = engine.spyTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 2000);

    engine.onTimeToSpy();
    EXPECT_FALSE(popup().isVisible()) << "a poll without messages leaves the popup alone";

    station.broadcastToAlice("bob", "From: bob.Sales.Acme[3] Lunch at noon?");
    engine.onTimeToSpy();
    ASSERT_TRUE(popup().isVisible());
    ASSERT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(cell(0, 0), "From: bob.Sales.Acme[3] Lunch at noon?");
    // Column 1 holds the repeat count and column 3 the server the message came over.
    EXPECT_EQ(cell(0, 1), "1");
    EXPECT_EQ(cell(0, 3), "FS1");
    EXPECT_FALSE(message(0).isRead());

    // Selecting a row marks it read and builds the full text: a header naming the server and
    // receive time, then the message.
    select(0);
    EXPECT_TRUE(message(0).isRead());
    EXPECT_TRUE(fullText().startsWith("Message from server FS1:\nReceived ")) << fullText().toStdString();
    EXPECT_TRUE(fullText().endsWith(" :\n\nFrom: bob.Sales.Acme[3] Lunch at noon?"));

    // The same message twice more: one row counting three, unread again; the text view keeps its text.
    const QString shownBefore = fullText();
    for (int poll = 0; poll < 2; ++poll) {
        station.broadcastToAlice("bob", "From: bob.Sales.Acme[3] Lunch at noon?");
        engine.onTimeToSpy();
    }
    ASSERT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(cell(0, 1), "3");
    EXPECT_FALSE(message(0).isRead());
    EXPECT_EQ(fullText(), shownBefore);
    // The row is still current, so selecting it again without clearing first would change nothing
    // and the header would keep the old count; clearing and reselecting rebuilds it.
    list().clearSelection();
    select(0);
    EXPECT_TRUE(fullText().contains("(3 of these messages received):\n\n")) << fullText().toStdString();
}

// The fault is added after bob's broadcast is stored, so the first poll fails on the connection
// list and shows nothing; the second poll succeeds and reads the broadcast that waited.
TEST_F(ReceiveTest, aPollWhoseConnectionListFailsIsTracedAndTheNextOneWorks) {
    tvctest::TraceCapture trace;
    station.broadcastToAlice("bob", "hello");
    station.store().addFault("getConnectedReferences", BCP::INVALID_CONNECTION);
    engine.onTimeToSpy();
    EXPECT_FALSE(popup().isVisible());
    EXPECT_EQ(trace.matching("Exception: Code: 8801").size(), 1u);
    engine.onTimeToSpy();
    EXPECT_TRUE(popup().isVisible());
    EXPECT_EQ(list().topLevelItemCount(), 1);
}

// The poll is the tray's own doing, not something the user asked for. While another program
// holds the network's lock, each round finds the network busy and is skipped, traced, without
// the busy box; the first round after the lock is let go reads what waited meanwhile.
TEST_F(ReceiveTest, aPollThatFindsTheNetworkBusySkipsItsRoundWithoutTheBusyBox) {
    // With the busy-wait object in place, a poll going through the busy path could raise a
    // vkBusyWait box, which makes the zero count below meaningful.
    vkBusyWait busyWait; // as the program object has it
    tvctest::TraceCapture trace;
    station.broadcastToAlice("bob", "Lunch at noon?");
    // Holds the network database's write lock until release(), so every poll in between finds the
    // network busy.
    tvctest::LockHolder holder(station.net().databasePath(), tvctest::LockHolder::WriteLock);

    int boxesShown = 0;
    QTimer user;
    // Every 20 ms this plays a user: it counts each visible busy box and cancels it, so a box
    // cannot stay up and stall the wait.
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "vkBusyWait" && top->isVisible()) {
                ++boxesShown;
                // What a user would do about a box they did not ask for.
                QTest::mouseClick(top->findChild<QPushButton*>("PushButton_Cancel"), Qt::LeftButton);
            }
    });
    user.start(20);
    // With the 2000 ms interval this waits 4500 ms, enough for at least two timer rounds, which
    // the check for at least two busy traces needs.
    QTest::qWait(2 * engine.getSpyInterval() + 500); // two rounds of the poll's own timer
    EXPECT_EQ(boxesShown, 0);
    EXPECT_FALSE(popup().isVisible());
    EXPECT_GE(trace.matching("the network is busy").size(), 2u);
    // The streamed front() is evaluated only when the check fails, that is, when the list is
    // non-empty.
    EXPECT_TRUE(trace.matching("Exception:").empty()) << trace.matching("Exception:").front();

    holder.release();
    // After the lock is released, the next timer round reads the message that waited; one interval
    // plus 1000 ms covers a round that had just begun.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup().isVisible(); }, engine.getSpyInterval() + 1000));
    ASSERT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(cell(0, 0), "Lunch at noon?");
    EXPECT_EQ(boxesShown, 0);
}

// A message longer than its column is cut there; the pointer resting on it shows it whole.
TEST_F(ReceiveTest, aCutMessageShowsWholeWhereThePointerRests) {
    const std::string text = "From: bob.Sales.Acme[3] The quarterly reports of the northern region are due on Friday; "
                             "please put yours into DATA:reports before noon";
    station.broadcastToAlice("bob", text);
    engine.onTimeToSpy();
    ASSERT_TRUE(popup().isVisible());
    ASSERT_TRUE(tvctest::activate(popup()));
    ASSERT_EQ(list().topLevelItemCount(), 1);
    const QModelIndex cell = list().model()->index(0, guiMessage::TextColumn);
    // Confirms the text really is cut at the popup's width before checking the tool tip, so the
    // tool tip check covers the cut case.
    ASSERT_TRUE(tvctest::isCut(list(), cell));
    EXPECT_EQ(tvctest::hoverCellToolTip(list(), cell).toStdString(), text);
}

// A repeat needs the same bytes over the same connection: the same text over FS2 and a text
// differing only in case each get a new row with count 1; only the fourth arrival matches the
// first on both and returns 2, so four arrivals make three rows.
TEST_F(ReceiveTest, aRepeatIsTheSameBytesOverTheSameConnection) {
    station.loginAlice("FS2");
    const absConnection fs1 = station.connection("FS1");
    const absConnection fs2 = station.connection("FS2");
    struct Arrival {
        const absConnection* connection;
        const char* text;
    };
    const Arrival arrivals[] = {{&fs1, "Hello"}, {&fs2, "Hello"}, {&fs1, "hello"}, {&fs1, "Hello"}};
    std::vector<int> counts;
    for (const Arrival& a : arrivals)
        counts.push_back(popup().addMsg(a.text, *a.connection));
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(list().topLevelItemCount(), 3);
}

TEST_F(ReceiveTest, numberFieldAndClearFollowTheSelection) {
    const absConnection fs1 = station.connection("FS1");
    // The field is one-based: nothing gives "0 of 0", and row 1 of three gives "2 of 3".
    EXPECT_EQ(numberField(), "0 of 0");
    for (const char* text : {"a", "b", "c"})
        popup().addMsg(text, fs1);
    select(1);
    EXPECT_EQ(numberField(), "2 of 3");

    struct Case {
        int selected;
        std::vector<QString> left;
        QString selectedAfter; // "" when nothing is selected
    };
    // The cases run in order on one shrinking list: from a, b, c, clearing row 0 leaves b, c with
    // b selected; clearing c, now last, leaves b selected; clearing b leaves nothing.
    const Case cases[] = {
        {0, {"b", "c"}, "b"}, // any other row: the row that followed it
        {1, {"b"}, "b"},      // the last row: the new last row
        {0, {}, ""},          // the only row: nothing left
    };
    for (const Case& c : cases) {
        select(c.selected);
        popup().findChild<QPushButton*>("PushButton_Clear")->click();
        std::vector<QString> left;
        for (int row = 0; row < list().topLevelItemCount(); ++row)
            left.push_back(cell(row, 0));
        EXPECT_EQ(left, c.left);
        const QList<QTreeWidgetItem*> selected = list().selectedItems();
        EXPECT_EQ(selected.isEmpty() ? QString() : selected.first()->text(0), c.selectedAfter);
        if (!selected.isEmpty()) {
            EXPECT_TRUE(dynamic_cast<guiMessage*>(selected.first())->isRead()) << "the row selected next is read";
        }
    }
    // With the list empty and nothing selected, Reply is disabled.
    EXPECT_FALSE(popup().findChild<QPushButton*>("PushButton_Reply")->isEnabled());
}

TEST_F(ReceiveTest, clearAllEmptiesTheListWhateverIsSelected) {
    const absConnection fs1 = station.connection("FS1");
    popup().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup()));
    const int none = -1;
    // Each round refills x, y, z and clicks through the viewport as a mouse would, covering no
    // selection, the first row and the last row.
    for (const int selected : {none, 0, 2}) {
        for (const char* text : {"x", "y", "z"})
            popup().addMsg(text, fs1);
        if (selected != none) {
            QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                              list().visualItemRect(list().topLevelItem(selected)).center());
            ASSERT_EQ(numberField(), QString("%1 of 3").arg(selected + 1));
        }
        // After Clear All the next message gets lastId + 1, so ids keep counting and are not reset
        // along with the list.
        const int lastId = message(2).getMessageID();
        QTest::mouseClick(popup().findChild<QPushButton*>("PushButton_ClearAll"), Qt::LeftButton);
        EXPECT_EQ(list().topLevelItemCount(), 0) << "selected row " << selected;
        EXPECT_EQ(numberField(), "0 of 0") << "selected row " << selected;
        EXPECT_EQ(fullText(), QString()) << "selected row " << selected;
        EXPECT_FALSE(popup().findChild<QPushButton*>("PushButton_Clear")->isEnabled());
        EXPECT_FALSE(popup().findChild<QPushButton*>("PushButton_Reply")->isEnabled());
        popup().addMsg("after", fs1);
        EXPECT_EQ(message(0).getMessageID(), lastId + 1) << "ids go on after Clear All";
        // Empties the list again so the next round's rows 0 and 2 are x and z once more.
        QTest::mouseClick(popup().findChild<QPushButton*>("PushButton_ClearAll"), Qt::LeftButton);
    }
}

// "nine" ends with count 9 and "ten" with count 10; arrival order puts "nine" first, but the
// counts sort as text, so ascending order puts "10" before "9".
TEST_F(ReceiveTest, countsSortAsTextAndTimesByArrival) {
    const absConnection fs1 = station.connection("FS1");
    popup().addMsg("nine", fs1);
    popup().addMsg("ten", fs1);
    for (int i = 1; i < 9; ++i)
        popup().addMsg("nine", fs1);
    for (int i = 1; i < 10; ++i)
        popup().addMsg("ten", fs1);
    EXPECT_EQ(cell(0, 0), "nine") << "oldest first by the time column";
    list().sortByColumn(guiMessage::NumberColumn, Qt::AscendingOrder);
    EXPECT_EQ(cell(0, 1), "10");
    EXPECT_EQ(cell(1, 1), "9");
}

// The full text ends with the raw tags, and the view's HTML holds no img element: the message is
// set as plain text, not parsed as markup.
TEST_F(ReceiveTest, aMessageIsShownAsPlainTextNeverAsMarkup) {
    popup().addMsg("<b>urgent</b> <img src=\"/etc/passwd\">", station.connection("FS1"));
    select(0);
    EXPECT_TRUE(fullText().endsWith("<b>urgent</b> <img src=\"/etc/passwd\">"));
    EXPECT_EQ(popup().findChild<QTextEdit*>("TextEdit_Full_Message")->toHtml().count("<img"), 0);
}

TEST_F(ReceiveTest, codePagesReadTheBytesAsReceived) {
    const absConnection fs1 = station.connection("FS1");
    // "café" in Latin-1, "Привет" in KOI8-R: neither is valid UTF-8.
    popup().addMsg("caf\xe9", fs1);
    popup().addMsg("\xf0\xd2\xc9\xd7\xc5\xd4", fs1);
    // The popup offers 43 code pages, with utf8 as the default; the bytes are kept as received and
    // decoded again whenever the page changes.
    QComboBox* pages = popup().findChild<QComboBox*>("comboBox_Codepages");
    EXPECT_EQ(pages->currentText(), "utf8");
    EXPECT_EQ(pages->count(), 43);
    select(0);

    struct Case {
        const char* codePage;
        QString first;
        QString second;
    };
    const QString replacement(QChar(0xFFFD));
    const Case cases[] = {
        {"ISO8859-1", QString::fromUtf8("café"), QString::fromUtf8("ðÒÉ×ÅÔ")},
        {"KOI8-R", QString::fromUtf8("cafИ"), QString::fromUtf8("Привет")},
        {"utf8", "caf" + replacement, QString(6, QChar(0xFFFD))},
    };
    for (const Case& c : cases) {
        pages->setCurrentIndex(pages->findText(c.codePage));
        // setCurrentIndex alone does not emit activated, which Qt raises only for a user's choice,
        // so the test emits it to run the popup's handler, which redecodes both list cells and the
        // full text.
        emit pages->activated(pages->currentIndex());
        EXPECT_EQ(cell(0, 0), c.first) << c.codePage;
        EXPECT_EQ(cell(1, 0), c.second) << c.codePage;
        EXPECT_TRUE(fullText().endsWith(c.first)) << "the full text follows the code page";
    }
    pages->setCurrentIndex(pages->findText("CP1252"));
    emit pages->activated(pages->currentIndex());
    // A message added after a page is chosen is decoded in that page at once, and getCodePage
    // reports the chosen name.
    popup().addMsg("na\xefve", fs1);
    EXPECT_EQ(popup().getCodePage(), "CP1252");
    EXPECT_EQ(cell(2, 0), QString::fromUtf8("naïve")) << "later messages are read in the chosen page";
}

// Every offered name must decode "Hi"; utf16 pages skip the text check, since two one-byte
// characters read as UTF-16 make a single code unit. An unknown name returns false and leaves the
// output string untouched.
TEST(CodePages, everyOfferedCodePageReadsText) {
    for (const QString& name : tvcCodePage::names()) {
        QString text;
        EXPECT_TRUE(tvcCodePage::decode(name, "Hi", &text)) << name.toStdString();
        if (!name.startsWith("utf16")) {
            EXPECT_EQ(text, "Hi") << name.toStdString();
        }
    }
    QString text = "untouched";
    EXPECT_FALSE(tvcCodePage::decode("EBCDIC-Klingon", "Hi", &text));
    EXPECT_EQ(text, "untouched");
}

// Reply selects a row only when the header names a user and connection number that match a listed
// row: carol at 7 fails because 7 is bob's, 33 is no longer listed, and text without a leading
// "From:" header selects nothing.
TEST_F(ReceiveTest, replyPreselectsExactlyTheSenderNamedInTheHeader) {
    const absConnection fs1 = station.connection("FS1");
    frmMsgSendImpl& send = *engine.getfrmMsgSendImpl();
    struct Case {
        const char* text;
        QString selected; // the "Conn No." of the selected row, "" for none
    };
    const Case cases[] = {
        {"From: bob.Sales.Acme[7] Coffee?", "7"},
        {"From: carol.Sales.Acme[17] Coffee?", "17"},
        {"From: carol.Sales.Acme[7] forged", ""}, // connection 7 is bob's
        {"From: bob.Sales.Acme[33] gone", ""},    // logged out since
        {"Ask carol[17] about it", ""},           // no sender header
        {"no header at all", ""},
    };
    for (const Case& c : cases) {
        // Clear All first, so each case's message is the only row and select(0) picks it.
        popup().findChild<QPushButton*>("PushButton_ClearAll")->click();
        popup().addMsg(c.text, fs1);
        select(0);
        popup().findChild<QPushButton*>("PushButton_Reply")->click();
        ASSERT_TRUE(send.isVisible()) << c.text;
        const QList<QTreeWidgetItem*> selected = send.recipientList()->selectedItems();
        EXPECT_EQ(selected.isEmpty() ? QString() : selected.first()->text(1), c.selected) << c.text;
        // Hides the send dialog so the next case's isVisible check reflects that case's own Reply.
        send.hide();
    }
}

} // namespace
