// The tray icon, its docking and the focus launcher against a real X server
// with a real system tray (Debian's trayer), both private to this program.
#include "TrayIconFreeDesktop.h"
#include "frmSelectDirectoryImpl.h"
#include "qStringPrinter.h"
#include "trayTestSupport.h"
#include "tvcGNOMELauncher.h"
#include "tvcTrayIcon.h"
#include "tvcTrayPictures.h"
#include "xdotool.h"

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>

using namespace std::chrono_literals;
namespace x11 = tvctest::x11;

namespace {

// Set by main to the private X server before any test runs; probe() dereferences it, so every
// helper below works only after that.
tvctest::XServer* server = nullptr;
// True when main started a window manager; tests that need one to move the keyboard between
// windows skip themselves otherwise.
bool underWindowManager = false;

// The Xlib display of the test server, through which the x11 helpers read windows as the server
// holds them rather than as Qt reports them.
_XDisplay* probe() {
    return server->display();
}

// True when the window sits inside trayer's panel.
bool insideTray(unsigned long window) {
    // Walks up from the window's parent to the root; a parent of 0 also ends the walk, so a
    // destroyed or unparented window gives false. Any ancestor whose class hint has trayer as its
    // second part counts.
    for (unsigned long w = x11::parentOf(probe(), window); w != 0 && w != x11::rootWindow(probe());
         w = x11::parentOf(probe(), w))
        if (x11::classHint(probe(), w).second == "trayer")
            return true;
    return false;
}

// The dock window must exist at once. Then, within five seconds, it must be visible to Qt, sit
// under trayer's window and be viewable on the server, all three in the same poll.
bool docked(tvcTrayIcon& icon) {
    return icon.dockWindow() != nullptr && QTest::qWaitFor(
                                               [&] {
                                                   return icon.dockWindow()->isVisible() &&
                                                          insideTray(icon.dockWindow()->winId()) &&
                                                          x11::isViewable(probe(), icon.dockWindow()->winId());
                                               },
                                               5000);
}

// Counts the focus-in events that reach the application for one window and were sent by a client.
class SyntheticFocusCounter : public QAbstractNativeEventFilter {
public:
    // Installs itself on construction and removes itself on destruction, so as a fixture member it
    // counts exactly the events of one test.
    SyntheticFocusCounter() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~SyntheticFocusCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // In X the bit 0x80 of response_type marks an event sent by a client with SendEvent, so
        // only synthetic FocusIn events match; focus changes the server makes itself are not
        // counted.
        if (type == "xcb_generic_event_t" && event->response_type == (XCB_FOCUS_IN | 0x80)) {
            const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
            // Keyed by the window the event is for. Each counted event must also be a normal,
            // ancestor-detail focus-in, or the test fails.
            ++counts[focus->event];
            EXPECT_EQ(focus->mode, XCB_NOTIFY_MODE_NORMAL);
            EXPECT_EQ(focus->detail, XCB_NOTIFY_DETAIL_ANCESTOR);
        }
        // Returning false lets Qt go on handling the event, so a counted focus-in still moves the
        // focus.
        return false;
    }
    // operator[] inserts a zero entry for a window never seen, so asking about it gives 0.
    int count(QWidget& widget) { return counts[static_cast<xcb_window_t>(widget.winId())]; }

    std::map<xcb_window_t, int> counts;
};

// A solid pixmap of the given size, so the red area in a grab shows exactly where the picture was
// drawn.
QPixmap filled(int width, int height, Qt::GlobalColor color) {
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// With trayer already running, show must not wait and retry: it returns within 900 ms with no
// failed try, and the window then carries these exact size, class, hints and properties.
TEST(TrayIconDocking, docksIntoTheSystemTrayAtTheFirstTryWithTheDockHints) {
    QMenu menu;
    tvcTrayIcon icon(tvcTrayPictures::workstation(), QStringLiteral("Tarvex Client"), &menu);
    const auto started = std::chrono::steady_clock::now();
    icon.show();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 900ms) << "a tray that is there needs no pause";
    EXPECT_EQ(TrayIconFreeDesktop::failedTries(), 0);
    ASSERT_TRUE(docked(icon));

    const unsigned long window = icon.dockWindow()->winId();
    EXPECT_EQ(x11::size(probe(), window), std::make_pair(24, 24));
    EXPECT_EQ(x11::classHint(probe(), window), std::make_pair(std::string("tvcdock"), std::string("tvcdock")));
    const auto hints = x11::wmHints(probe(), window);
    ASSERT_TRUE(hints);
    // Exactly these three flags and no others; the window is withdrawn and names itself as its own
    // icon window and group leader.
    EXPECT_EQ(hints->flags, x11::stateHint() | x11::iconWindowHint() | x11::windowGroupHint());
    EXPECT_EQ(hints->initialState, x11::withdrawnState());
    EXPECT_EQ(hints->iconWindow, window);
    EXPECT_EQ(hints->windowGroup, window);

    // Both KDE dock properties hold a single value of 0; KWM_DOCKWINDOW also has format 32 and
    // uses its own name as its type.
    const auto kwm = x11::property(probe(), window, "KWM_DOCKWINDOW");
    ASSERT_TRUE(kwm);
    EXPECT_EQ(kwm->type, "KWM_DOCKWINDOW");
    EXPECT_EQ(kwm->format, 32);
    EXPECT_EQ(kwm->values, std::vector<long>{0});
    const auto kde = x11::property(probe(), window, "_KDE_NET_WM_SYSTEM_TRAY_WINDOW_FOR");
    ASSERT_TRUE(kde);
    EXPECT_EQ(kde->type, "WINDOW");
    EXPECT_EQ(kde->values, std::vector<long>{0});
}

TEST(TrayIconDocking, showTwiceDocksOnceAndHideThenShowDocksANewWindow) {
    tvcTrayIcon icon(tvcTrayPictures::workstation(), QString());
    icon.show();
    ASSERT_TRUE(docked(icon));
    auto* first = icon.dockWindow();
    const unsigned long firstWindow = first->winId();
    icon.show();
    // A second show while docked keeps the same dock widget instead of docking another.
    EXPECT_EQ(icon.dockWindow(), first);

    icon.hide();
    EXPECT_EQ(icon.dockWindow(), nullptr);
    // Waiting until the server reports no parent checks that the old X window itself is gone, not
    // just Qt's pointer to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return x11::parentOf(probe(), firstWindow) == 0; }, 3000))
        << "the hidden icon's window is destroyed";

    icon.show();
    ASSERT_TRUE(docked(icon));
    EXPECT_NE(icon.dockWindow()->winId(), firstWindow);
    // Only one tvcdock window exists on the server, so hiding and showing left no old window
    // behind.
    EXPECT_EQ(x11::windowsWithClass(probe(), "tvcdock"), std::vector<unsigned long>{icon.dockWindow()->winId()});
}

TEST(TrayIconDocking, drawsThePictureCentredInTheDockWindow) {
    struct Case {
        int size;
        QPoint corner;
    };
    // Centring in the 24-pixel window: 16 gives (24-16)/2 = 4, so red spans 4..19; 17 gives 3 with
    // the odd pixel on the far side, so red spans 3..19 and a margin of 4 remains right and below.
    for (const Case& c : {Case{16, {4, 4}}, Case{17, {3, 3}}}) {
        tvcTrayIcon icon(filled(c.size, c.size, Qt::red), QString());
        icon.show();
        ASSERT_TRUE(docked(icon));
        const QImage image = icon.dockWindow()->grab().toImage();
        ASSERT_EQ(image.size(), QSize(24, 24));
        // The square's last pixel; the pixels one step outside both corners must not be red, so
        // the picture is neither larger nor shifted.
        const QPoint last = c.corner + QPoint(c.size - 1, c.size - 1);
        EXPECT_EQ(image.pixelColor(c.corner), QColor(Qt::red)) << c.size;
        EXPECT_EQ(image.pixelColor(last), QColor(Qt::red)) << c.size;
        EXPECT_NE(image.pixelColor(c.corner - QPoint(1, 1)), QColor(Qt::red)) << c.size;
        EXPECT_NE(image.pixelColor(last + QPoint(1, 1)), QColor(Qt::red)) << c.size;
    }
}

TEST(TrayIconMouse, leftAndRightPressesPopUpTheMenuAtThePointerTheMiddleOneOnlyReports) {
    QMenu menu;
    menu.addAction(QStringLiteral("entry"));
    tvcTrayIcon icon(tvcTrayPictures::workstation(), QString(), &menu);
    icon.show();
    ASSERT_TRUE(docked(icon));
    QWidget* dock = icon.dockWindow();
    QSignalSpy clicked(&icon, &tvcTrayIcon::clicked);
    QSignalSpy doubleClicked(&icon, &tvcTrayIcon::doubleClicked);

    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // The menu opens on the press; the release comes only after the menu is hidden.
        QTest::mousePress(dock, button, {}, QPoint(5, 6));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000)) << button;
        // The menu opens at the pointer unless the screen's edge pushes it aside.
        const QPoint pointer = dock->mapToGlobal(QPoint(5, 6));
        // The allowance of the menu's width plus 24 pixels is room for a move by one menu width
        // and one dock window size.
        EXPECT_LE((menu.geometry().topLeft() - pointer).manhattanLength(), menu.width() + 24) << button;
        menu.hide();
        QTest::mouseRelease(dock, button, {}, QPoint(5, 6));
    }
    // Neither a left nor a right press emits clicked; they only open the menu.
    EXPECT_EQ(clicked.count(), 0);

    QTest::mousePress(dock, Qt::MiddleButton, {}, QPoint(5, 6));
    QTest::qWait(100);
    EXPECT_FALSE(menu.isVisible());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toPoint(), dock->mapToGlobal(QPoint(5, 6)));
    // The second argument is 4, the value of Qt::MiddleButton.
    EXPECT_EQ(clicked.at(0).at(1).toInt(), 4);
    QTest::mouseRelease(dock, Qt::MiddleButton, {}, QPoint(5, 6));

    QTest::mouseDClick(dock, Qt::LeftButton, {}, QPoint(5, 6));
    // Hidden in case the double click's press opened the menu.
    menu.hide();
    EXPECT_EQ(doubleClicked.count(), 1);
}

// A tooltip set before show reaches the dock window when it is made; an empty one clears it, and
// closing the dock window emits closed exactly once.
TEST(TrayIcon, theToolTipGivenBeforeShowingReachesTheDockWindowAndAnEmptyOneRemovesIt) {
    tvcTrayIcon icon(tvcTrayPictures::workstation(), QString());
    icon.setToolTip(QStringLiteral("Tarvex Client"));
    icon.show();
    ASSERT_TRUE(docked(icon));
    EXPECT_EQ(icon.dockWindow()->toolTip(), QStringLiteral("Tarvex Client"));
    icon.setToolTip(QString());
    EXPECT_TRUE(icon.dockWindow()->toolTip().isEmpty());

    QSignalSpy closed(&icon, &tvcTrayIcon::closed);
    icon.dockWindow()->close();
    EXPECT_EQ(closed.count(), 1);
}

// Each test starts with no focus widget and ends with all windows closed and the focus gone, so
// focus from one test can't count in the next. engine is a plain QObject handed to each launcher;
// counter counts client-sent focus-ins for the whole test.
class FocusLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No window manager: nothing activates a window that is shown.
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
    }
    void TearDown() override {
        QApplication::closeAllWindows();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == nullptr; }, 2000));
    }

    QObject engine;
    SyntheticFocusCounter counter;
};

TEST_F(FocusLauncherTest, aDialogThatNeverGetsTheFocusIsOfferedItElevenTimesThenTheLauncherIsGone) {
    // Two at once: each launcher keeps its own timer and count.
    QWidget first, second;
    for (QWidget* w : {&first, &second}) {
        // NoFocus makes each offered focus fail, so the launcher keeps sending until it stops by
        // itself.
        w->setFocusPolicy(Qt::NoFocus);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    QPointer<tvcGNOMELauncher> one = new tvcGNOMELauncher(&first, &engine);
    QPointer<tvcGNOMELauncher> two = new tvcGNOMELauncher(&second, &engine);
    const auto started = std::chrono::steady_clock::now();
    one->start();
    // Starting the second launcher 250 ms later lets the test see the first end while the second
    // still runs, which a shared timer or count would not allow.
    QTest::qWait(250);
    two->start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return one.isNull(); }, 3000));
    const auto lifetime = std::chrono::steady_clock::now() - started;
    // The launcher ends by itself: not before 1050 ms, and within 3 s.
    EXPECT_GE(lifetime, 1050ms);
    EXPECT_LT(lifetime, 3000ms);
    EXPECT_FALSE(two.isNull()) << "the second launcher started later and still runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return two.isNull(); }, 3000));
    // The pause lets focus-in events still queued reach the counter before the counts are read.
    QTest::qWait(150);
    EXPECT_EQ(counter.count(first), 11);
    EXPECT_EQ(counter.count(second), 11);
}

TEST_F(FocusLauncherTest, theSyntheticFocusInGivesTheDialogTheKeyboardFocus) {
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(QApplication::focusWidget(), nullptr);

    // The launcher is created and started here, and the QPointer turning null shows it was deleted
    // without the test deleting it.
    QPointer<tvcGNOMELauncher> launcher = new tvcGNOMELauncher(&dialog, &engine);
    launcher->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.isNull(); }, 3000));
    EXPECT_EQ(counter.count(dialog), 1) << "once the dialog has the focus nothing more is sent";
}

TEST_F(FocusLauncherTest, aDialogThatHasTheFocusAlreadyGetsNothingAndTheLauncherStillEndsAfterElevenTicks) {
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // With no window manager, activateWindow is the only thing here that gives the dialog the
    // focus.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 2000));

    QPointer<tvcGNOMELauncher> launcher = new tvcGNOMELauncher(&dialog, &engine);
    const auto started = std::chrono::steady_clock::now();
    launcher->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.isNull(); }, 3000));
    // Even with nothing to send, the launcher lives at least 1050 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1050ms);
    EXPECT_EQ(counter.count(dialog), 0);
}

TEST_F(FocusLauncherTest, aLauncherThatIsNeverStartedDoesNothing) {
    QWidget target;
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    // Never started, and destroyed at scope end: no focus-in in 300 ms.
    tvcGNOMELauncher launcher(&target, &engine);
    QTest::qWait(300);
    EXPECT_EQ(counter.count(target), 0);
}

// The X window id as decimal text, the form xdotool takes for its window arguments.
std::string windowId(const QWidget& widget) {
    return std::to_string(widget.winId());
}

// The icon docked in the tray with a menu of two entries, and a dialog to type in.
// The text shows what the keys typed once the program has read them, which a loaded machine
// does later: keys that went elsewhere never show.
::testing::AssertionResult showsSoon(const std::function<QString()>& shown, const QString& typed) {
    // Polls up to five seconds for the text to equal what was typed; on failure the message shows
    // the latest text next to the expected one.
    if (QTest::qWaitFor([&] { return shown() == typed; }, 5000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows \"" << shown().toStdString() << "\", not \"" << typed.toStdString()
                                         << "\"";
}

// Each test has the icon docked away from the pointer and a dialog built but not shown; typeIn
// shows it. second is the menu entry tests watch, and dock is the dock window's id for xdotool.
class IconKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointer starts away from the icon, which must not dock under it, and from the dialog.
        tvctest::xdotool({"mousemove", "10", "590"});
        menu.addAction(QStringLiteral("first"));
        second = menu.addAction(QStringLiteral("second"));
        icon.show();
        ASSERT_TRUE(docked(icon));
        dock = windowId(*icon.dockWindow());
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(user);
        layout->addWidget(password);
        names->setEditable(true);
        // Editable with three entries, so F4 can open its list and typed keys replace its text.
        names->addItems({QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H")});
        layout->addWidget(names);
    }
    void TearDown() override {
        QApplication::closeAllWindows();
        menu.hide();
        // Closing every window and the menu, then waiting for the focus to go, keeps one test's
        // keyboard state out of the next.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == nullptr; }, 2000));
    }

    // Shows the dialog and gives it the keyboard, as a click into it would.
    void typeIn(QWidget* widget) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // --sync waits until the server has moved the focus; the wait on activeWindow then lets Qt
        // catch up, and setFocus only picks the widget inside the now active dialog.
        tvctest::xdotool({"windowfocus", "--sync", windowId(dialog)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 2000));
        widget->setFocus();
    }

    QMenu menu;
    QAction* second = nullptr;
    tvcTrayIcon icon{tvcTrayPictures::workstation(), QStringLiteral("Tarvex Client"), &menu};
    std::string dock;
    QDialog dialog;
    QLineEdit* user = new QLineEdit(&dialog);
    QLineEdit* password = new QLineEdit(&dialog);
    QComboBox* names = new QComboBox(&dialog);
    SyntheticFocusCounter counter;
};

// The pointer crosses the icon in the middle of a word; all five letters must land in user and Tab
// must still move on, so the icon took no keys on the way.
TEST_F(IconKeyboardTest, thePointerPassingOverTheIconLeavesTheKeysWithTheDialogTheUserTypesIn) {
    typeIn(user);
    tvctest::xdotool({"type", "ali"});
    // One xdotool run: onto the dock, half a second there, then back off it.
    tvctest::xdotool({"mousemove", "--window", dock, "12", "12", "sleep", "0.5", "mousemove", "10", "590"});
    tvctest::xdotool({"type", "ce"});
    tvctest::xdotool({"key", "Tab"});
    tvctest::xdotool({"type", "secret"});
    // Waiting on the last text first means the earlier field is complete when it is checked at
    // once.
    EXPECT_TRUE(showsSoon([&] { return password->text(); }, QStringLiteral("secret")));
    EXPECT_EQ(user->text(), QStringLiteral("alice"));
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
}

TEST_F(IconKeyboardTest, aListClosedWhileThePointerRestsOnTheIconLeavesTheKeysWithItsDialog) {
    typeIn(names);
    tvctest::xdotool({"mousemove", "--window", dock, "12", "12"});
    // Return and Escape each close the list twice; a different name per round keeps a text left
    // from an earlier round from passing.
    int round = 0;
    for (const char* closing : {"Return", "Escape", "Return", "Escape"}) {
        SCOPED_TRACE(closing);
        const QString typed = QStringLiteral("name%1").arg(++round);
        tvctest::xdotool({"key", "F4"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return names->view()->isVisible(); }, 2000)) << "F4 opens the list";
        tvctest::xdotool({"key", closing});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !names->view()->isVisible(); }, 3000)) << "the key closes the list";
        // ctrl+a selects the whole text so the typing replaces the previous round's name.
        tvctest::xdotool({"key", "ctrl+a"});
        tvctest::xdotool({"type", typed.toStdString()});
        EXPECT_TRUE(showsSoon([&] { return names->currentText(); }, typed));
    }
}

TEST_F(IconKeyboardTest, aBoxClosedWhileThePointerRestsOnTheIconLeavesTheKeysWithItsDialog) {
    if (!underWindowManager)
        GTEST_SKIP() << "without a window manager nothing hands the dialog the keyboard again when its box closes";
    // Return in the dialog asks its question, as Ok without a user name does: a box modal to the
    // whole program. Shown without a nested event loop, so the test goes on reading events and
    // watches each step.
    QPushButton* ok = new QPushButton(QStringLiteral("Ok"), &dialog);
    dialog.layout()->addWidget(ok);
    // As default button, Ok is pressed by Return anywhere in the dialog.
    ok->setDefault(true);
    QPointer<QMessageBox> box;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarvex Login"),
                              QStringLiteral("Enter a user name."), QMessageBox::Ok, &dialog);
        // The box deletes itself when closed, which the QPointer sees as null.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    });
    typeIn(user);
    tvctest::xdotool({"mousemove", "--window", dock, "12", "12"});
    // The window manager hands the keyboard back while the program takes in the box's end: which
    // comes first varies, so the box comes and goes a few times.
    for (int round = 1; round <= 5; ++round) {
        const QString typed = QStringLiteral("user%1").arg(round);
        SCOPED_TRACE(typed.toStdString());
        tvctest::xdotool({"key", "Return"});
        // The box counts as open only once it is the active window, so the next Return goes to it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return box && QApplication::activeWindow() == box; }, 5000))
            << "the box opens and takes the keyboard";
        tvctest::xdotool({"key", "Return"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 5000)) << "Return closes the box";
        // The window manager gives the dialog the keyboard again; the icon under the pointer must
        // not take it then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 5000))
            << "the dialog gets the keyboard back";
        tvctest::xdotool({"key", "ctrl+a"});
        tvctest::xdotool({"type", typed.toStdString()});
        EXPECT_TRUE(showsSoon([&] { return user->text(); }, typed));
    }
}

// With no active window, the pointer on the icon makes exactly one client-sent focus-in for the
// dock window and makes it the active window.
TEST_F(IconKeyboardTest, withNoWindowHoldingTheKeysThePointerOnTheIconGivesTheProgramTheFocus) {
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    tvctest::xdotool({"mousemove", "--window", dock, "12", "12"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.count(*icon.dockWindow()) == 1; }, 2000));
    EXPECT_EQ(QApplication::activeWindow(), icon.dockWindow());
}

TEST_F(IconKeyboardTest, theTrayMenuTakesItsKeysWhetherADialogHoldsThemOrNot) {
    // First with no window holding the keys, then with the dialog holding them; each time a click
    // on the icon opens the menu and the keys choose its second entry.
    for (const bool withDialog : {false, true}) {
        SCOPED_TRACE(withDialog ? "a dialog holds the keys" : "no window holds the keys");
        if (withDialog)
            typeIn(user);
        QSignalSpy chosen(second, &QAction::triggered);
        tvctest::xdotool({"mousemove", "--window", dock, "12", "12", "click", "1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
        tvctest::xdotool({"key", "Down", "Down", "Return"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return chosen.count() == 1; }, 3000)) << "Return chooses the second item";
        EXPECT_FALSE(menu.isVisible());
        if (withDialog) {
            // The menu closed with the pointer on the icon: the keys go back to the dialog.
            tvctest::xdotool({"type", "bob"});
            EXPECT_TRUE(showsSoon([&] { return user->text(); }, QStringLiteral("bob")));
        }
        // The pointer leaves the icon so the next round starts as this one did.
        tvctest::xdotool({"mousemove", "10", "590"});
    }
}

// The map dialog's chooser of a local folder, minimised and restored through the window manager:
// Return presses the button the user left the focus on, Close, and chooses nothing.
TEST(MinimisedDialog, restoredItKeepsTheFocusTheUserLeftInIt) {
    if (!underWindowManager)
        GTEST_SKIP() << "without a window manager nothing minimises a window";
    frmSelectDirectoryImpl chooser(nullptr, false, {});
    QSignalSpy closed(&chooser, &QDialog::rejected);
    QSignalSpy chosen(&chooser, &frmSelectDirectoryImpl::onDirectorySelected);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &chooser; }, 5000));
    auto* close = chooser.findChild<QPushButton*>(QStringLiteral("PushButton_Close"));
    // Two Tabs from the chooser's first focus land on Close; the assertion pins that, so the focus
    // found after restoring means something.
    tvctest::xdotool({"key", "Tab", "Tab"});
    ASSERT_EQ(QApplication::focusWidget(), close);

    // Minimising must leave no active window, so the restore really has to bring the focus back.
    tvctest::xdotool({"windowminimize", "--sync", windowId(chooser)});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return chooser.isMinimized() && QApplication::activeWindow() == nullptr; }, 5000));
    tvctest::xdotool({"windowactivate", "--sync", windowId(chooser)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &chooser; }, 5000));
    // After the restore the focus is on Close again, not on the widget the dialog first focuses.
    EXPECT_EQ(QApplication::focusWidget(), close);
    tvctest::xdotool({"key", "Return"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, 3000)) << "Return presses Close";
    // Closing chose no folder: onDirectorySelected was never emitted.
    EXPECT_EQ(chosen.count(), 0);
}

} // namespace

// The server starts first, then the optional window manager and the tray host on it; DISPLAY and
// the xcb platform are set before QApplication reads them. All are locals of main, so they stay up
// for every test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tvctest::XServer display;
    // The keyboard's tests run once more under a window manager, which moves the focus between windows.
    const std::unique_ptr<tvctest::WindowManager> manager = tvctest::WindowManager::whenAsked(display);
    // whenAsked gives null unless a window manager was asked for; the flag records which.
    underWindowManager = manager != nullptr;
    tvctest::TrayHost tray(display);
    // Set only here, after the server, manager and tray exist; probe() and the helpers above
    // depend on it.
    server = &display;
    // The last argument 1 overwrites any DISPLAY inherited from the caller, so Qt and xdotool use
    // the private server.
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
