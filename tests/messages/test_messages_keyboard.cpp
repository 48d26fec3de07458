// Where the keys go when a message arrives, on an X server of the test's own,
// once without and once under a window manager (Debian's openbox, which hands
// the keyboard to a window that is shown): the popup comes to the front and
// leaves the keys with the window of the program the user types in, the
// popup's own included, and shows a cut message whole where the pointer rests
// on it all the same. The user's keys and clicks are real input through XTest
// (xdotool); QTest moves the pointer, which on X moves the server's own.
#include "frmMsgPopupImpl.h"
#include "frmMsgSendImpl.h"
#include "guiMessage.h"
#include "guiMessangerEngine.h"
#include "messagingTestSupport.h"
#include "tvcToolTip.h"
#include "x11Fixture.h"
#include "xdotool.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

tvctest::XServer* server = nullptr;
bool underWindowManager = false;

// The window has the keyboard: a window manager hands it over as the window is shown or chosen;
// without one the user clicks into it.
void whenItHasTheKeyboard(QWidget& window, bool shownJustNow) {
    if (!underWindowManager)
        tvctest::xdotool({"windowfocus", "--sync", std::to_string(window.winId())});
    else if (!shownJustNow)
        tvctest::xdotool({"windowactivate", "--sync", std::to_string(window.winId())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 6000))
        << window.windowTitle().toStdString() << " does not get the keyboard";
}

// A click of the first button at a point of the widget.
void clickAt(const QWidget& widget, const QPoint& point) {
    const QPoint global = widget.mapToGlobal(point);
    tvctest::xdotool({"mousemove", std::to_string(global.x()), std::to_string(global.y()), "click", "1"});
}

// The child of the root that holds the window: the window itself, or the frame a window manager put it in.
unsigned long topLevelOf(unsigned long window) {
    _XDisplay* display = server->display();
    for (unsigned long parent = tvctest::x11::parentOf(display, window);
         parent != 0 && parent != tvctest::x11::rootWindow(display); parent = tvctest::x11::parentOf(display, window))
        window = parent;
    return window;
}

// Whether the first window is stacked above the second one.
bool above(const QWidget& upper, const QWidget& lower) {
    const std::vector<unsigned long> order =
        tvctest::x11::children(server->display(), tvctest::x11::rootWindow(server->display()));
    const auto upperAt = std::find(order.begin(), order.end(), topLevelOf(upper.winId()));
    const auto lowerAt = std::find(order.begin(), order.end(), topLevelOf(lower.winId()));
    return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
}

class MessageKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { station.loginAlice(); }

    frmMsgPopupImpl& popup() { return *engine->getfrmMsgPopupImpl(); }
    frmMsgSendImpl& send() { return *engine->getfrmMsgSendImpl(); }
    // A message from bob (connection 3 of FS1) that the next poll brings.
    void bobWrites(const std::string& text) { station.broadcastToAlice("bob", "From: bob.Sales.Acme[3] " + text); }
    bool popupLists(int messages) {
        return popup().isVisible() && popup().messageList()->topLevelItemCount() == messages;
    }
    QString numberField() { return popup().findChild<QLineEdit*>("LineEdit_Message_Number")->text(); }
    // A click on the row of the popup's list.
    void clickMessage(int row) {
        QTreeWidget* list = popup().messageList();
        clickAt(*list->viewport(), list->visualItemRect(list->topLevelItem(row)).center());
    }

    tvctest::MessagingWorkstation station;
    std::optional<guiMessangerEngine> engine{std::in_place};
};

TEST_F(MessageKeyboardTest, aMessageArrivingWhileTheUserTypesTheReplyLeavesTheKeysInTheReply) {
    for (const bool popupClosed : {false, true}) {
        SCOPED_TRACE(popupClosed ? "the popup closed before" : "the popup still open");
        engine.emplace();
        bobWrites("Lunch at noon?");
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupLists(1); }, 6000)) << "the poll shows the message";
        whenItHasTheKeyboard(popup(), true);
        clickMessage(0);
        tvctest::xdotool({"key", "alt+r"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return send().isVisible(); }, 5000)) << "Reply opens the send dialog";
        whenItHasTheKeyboard(send(), true);
        if (popupClosed) {
            whenItHasTheKeyboard(popup(), false);
            tvctest::xdotool({"key", "Escape"});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !popup().isVisible(); }, 3000));
            whenItHasTheKeyboard(send(), false);
        }
        auto* text = send().findChild<QLineEdit*>(QStringLiteral("LineEdit_Message"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == text; }, 3000));
        tvctest::xdotool({"type", "See you"});

        bobWrites("Where are you?");
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupLists(2); }, 6000)) << "the next poll shows it";
        QTest::qWait(500); // room for a window manager's hand
        EXPECT_TRUE(above(popup(), send())) << "the popup comes to the front";
        tvctest::xdotool({"type", " there"});
        tvctest::xdotool({"key", "alt+s"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !station.queueAt("FS1", 3).empty(); }, 5000)) << "nothing was sent";
        const std::vector<std::string> sent = station.queueAt("FS1", 3);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.back().substr(sent.back().find("] ") + 2), "See you there");

        engine.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == nullptr; }, 3000));
        station.store().exec("DELETE FROM broadcast_messages");
    }
}

TEST_F(MessageKeyboardTest, aMessageArrivingWhileTheUserIsInThePopupLeavesTheKeysThere) {
    bobWrites("Lunch at noon?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupLists(1); }, 6000));
    whenItHasTheKeyboard(popup(), true);
    clickMessage(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return numberField() == QStringLiteral("1 of 1"); }, 3000))
        << "the click shows it";

    bobWrites("Where are you?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupLists(2); }, 6000));
    QTest::qWait(500);
    tvctest::xdotool({"key", "Down"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return numberField() == QStringLiteral("2 of 2"); }, 3000))
        << "the list takes the keys where the user left it: " << numberField().toStdString();
    tvctest::xdotool({"key", "alt+r"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return send().isVisible(); }, 3000)) << "Reply from the keyboard does nothing";
}

// A message too long for its column arrives while the user types in another window of the program.
// The popup comes without the keyboard and stays without it, yet the pointer resting on the cut
// message shows it whole: the toolkit shows tool tips only in the active window unless told otherwise.
TEST_F(MessageKeyboardTest, aCutMessageArrivingWhileTheUserTypesElsewhereShowsWholeWhereThePointerRests) {
    QLineEdit elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Elsewhere"));
    elsewhere.resize(300, 40);
    elsewhere.show();
    whenItHasTheKeyboard(elsewhere, true);
    // The pointer rests on the window the user types in, wherever an earlier test left it.
    const QPoint resting = elsewhere.mapToGlobal(elsewhere.rect().center());
    tvctest::xdotool({"mousemove", std::to_string(resting.x()), std::to_string(resting.y())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.underMouse(); }, 3000));

    const std::string text = "From: bob.Sales.Acme[3] "
                             "The quarterly reports of the northern region are due on Friday; put yours into "
                             "DATA:reports now.";
    ASSERT_EQ(text.size(), 120u);
    station.broadcastToAlice("bob", text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupLists(1); }, 6000)) << "the poll shows the message";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup()));
    QTest::qWait(500); // room for a window manager's hand
    ASSERT_EQ(QApplication::activeWindow(), &elsewhere) << "the popup arrives without the keyboard";

    QTreeWidget& list = *popup().messageList();
    const QModelIndex cell = list.model()->index(0, guiMessage::TextColumn);
    ASSERT_TRUE(tvctest::isCut(list, cell));
    EXPECT_EQ(tvctest::hoverCellToolTip(list, cell).toStdString(), text);

    EXPECT_FALSE(popup().isActiveWindow()) << "resting the pointer on it does not hand the popup the keyboard";
    EXPECT_EQ(QApplication::activeWindow(), &elsewhere);
    EXPECT_EQ(QApplication::focusWidget(), &elsewhere);
    tvctest::xdotool({"type", "ok"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return elsewhere.text() == QStringLiteral("ok"); }, 3000))
        << "the keys went elsewhere: " << elsewhere.text().toStdString();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tvctest::XServer display("1280x1024x24");
    const std::unique_ptr<tvctest::WindowManager> manager = tvctest::WindowManager::whenAsked(display);
    underWindowManager = manager != nullptr;
    server = &display;
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
