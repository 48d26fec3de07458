// The service-location warning: the frame that matches the workstation's state,
// and buttons that start the configuration tool through the launch chain.
#include "frmSLPWarningImpl.h"
#include "simnetFixture.h"
#include "tvcTestSupport.h"
#include "vkModal.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// The application's override cursor at the moment a widget is shown.
class CursorAtShow : public QObject {
public:
    // Empty until a Show event arrives while an override cursor is set; the test resets it before
    // each show.
    std::optional<Qt::CursorShape> shape;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (const QCursor* cursor = QApplication::overrideCursor())
                shape = cursor->shape();
        // Returning false lets the dialog still receive every event.
        return false;
    }
};

class SlpWarningTest : public ::testing::Test {
protected:
    tvctest::SimNet net; // service location on
    tvctest::TempDir bin;
    // PATH names only this empty folder, so only the launchers a test installs there can be found.
    tvctest::ScopedEnv path{"PATH", bin.path().c_str()};

    void setSlp(const char* onOrOff) {
        const auto result = net.runTool({"set", "slp", onOrOff});
        ASSERT_EQ(result.status, 0) << result.err;
    }

    // Texts of the visible labels and buttons of the dialog, top to bottom.
    static QStringList visibleTexts(QWidget& dialog) {
        QList<QWidget*> shown;
        // isVisibleTo checks against the dialog, so widgets in a hidden frame are left out.
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if (w->isVisibleTo(&dialog) && (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)))
                shown << w;
        // Sorted by vertical position in dialog coordinates; std::sort is not stable, so widgets
        // on the same row may come in either order.
        std::sort(shown.begin(), shown.end(), [&](QWidget* a, QWidget* b) {
            return a->mapTo(&dialog, QPoint()).y() < b->mapTo(&dialog, QPoint()).y();
        });
        QStringList texts;
        for (QWidget* w : shown)
            texts << (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                               : qobject_cast<QPushButton*>(w)->text());
        return texts;
    }

    static QPushButton* button(QWidget& dialog, const char* name) {
        auto* found = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A launcher on PATH that appends the command text it was given to a log, one line per start.
    void installLauncher(const char* name) {
        const std::string script = bin.file(name);
        // Only the first two arguments are logged: the expected "-n <tool> -i openslp" shows that
        // -n comes first and the tool with its options comes as one second argument.
        tvctest::writeFile(script, "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"$2\" >> '" + bin.file("launches") + "'\n");
        ::chmod(script.c_str(), 0755);
    }

    std::vector<std::string> launches(std::size_t expected) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::vector<std::string> lines;
        // The whole log is reread on each pass and only complete lines count; polls every 5 ms for
        // up to five seconds, and at the deadline returns what it has so the comparison shows the
        // shortfall.
        do {
            lines.clear();
            std::string text = tvctest::readFile(bin.file("launches"));
            for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                lines.push_back(text.substr(start, end - start));
            if (lines.size() >= expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return lines;
    }
};

TEST_F(SlpWarningTest, eachShowListsTheCausesForTheCurrentState) {
    const QStringList enabled{"Scanning the network gave no results. Possible reasons:",
                              "1. SLP is not configured properly.",
                              "Configure SLP",
                              "2. Firewall settings prevent SLP to work correctly.",
                              "Configure Firewall",
                              "Close"};
    const QStringList disabled{"Scanning the network gave no results. Possible reasons:",
                               "1. OpenSLP packet is not installed.",
                               "Install OpenSLP",
                               "2. SLP protocol is disabled.",
                               "Enable SLP",
                               "Close"};
    frmSLPWarningImpl dialog;
    CursorAtShow cursorAtShow;
    dialog.installEventFilter(&cursorAtShow);
    struct Step {
        const char* slp;
        const QStringList& texts;
    };
    // yes, no, then yes again, so a frame shown on one show must be hidden again on the next.
    for (const Step& step : {Step{"yes", enabled}, Step{"no", disabled}, Step{"yes", enabled}}) {
        setSlp(step.slp);
        dialog.hide();
        cursorAtShow.shape.reset();
        dialog.show();
        EXPECT_EQ(visibleTexts(dialog), step.texts) << "service location " << step.slp;
        // The wait cursor must be set during the show and gone once show returns.
        EXPECT_EQ(cursorAtShow.shape, Qt::WaitCursor) << "the wait cursor went before the dialog was shown";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
    }
    EXPECT_EQ(dialog.windowTitle(), "Warning");
    // Equal minimum and maximum sizes make the dialog fixed in size.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "the user can resize it";
}

TEST_F(SlpWarningTest, commandButtonsStartTheConfigurationModuleAndLeaveTheDialogOpen) {
    installLauncher("kdesu");
    const std::string tool = net.path("/sbin/qonf2");
    setSlp("no");
    frmSLPWarningImpl dialog;
    dialog.show();
    button(dialog, "PushButtonInstSLP")->click();
    button(dialog, "pushButtonEnableSLP")->click();
    // The dialog reads the state when it is shown, so it is hidden and shown again to switch to
    // the enabled frame.
    setSlp("yes");
    dialog.hide();
    dialog.show();
    button(dialog, "pushButtonConfSLP")->click();
    button(dialog, "pushButtonConfFirewall")->click();

    // Detached starts finish in any order.
    std::vector<std::string> started = launches(4);
    std::sort(started.begin(), started.end());
    // Enable SLP and Configure SLP both start the tool with "tarvex-client", which gives two equal
    // lines.
    EXPECT_EQ(started, (std::vector<std::string>{"-n " + tool + " -i openslp", "-n " + tool + " firewall",
                                                 "-n " + tool + " tarvex-client", "-n " + tool + " tarvex-client"}));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SlpWarningTest, withoutLaunchersTheToolStartsDirectly) {
    const std::string tool = net.path("/sbin/qonf2");
    // With no launcher on PATH, the tool itself is started and logs all its arguments.
    tvctest::writeFile(tool, "#!/bin/sh\nprintf 'direct %s\\n' \"$*\" >> '" + bin.file("launches") + "'\n");
    ::chmod(tool.c_str(), 0755);
    frmSLPWarningImpl dialog;
    dialog.show();
    button(dialog, "pushButtonConfFirewall")->click();
    EXPECT_EQ(launches(1), std::vector<std::string>{"direct firewall"});
}

TEST_F(SlpWarningTest, nothingToStartShowsOneErrorDialogOverTheWarningWhichStaysOpen) {
    // No launcher and no tool exist here, so the click can start nothing.
    frmSLPWarningImpl dialog;
    dialog.show();
    int shown = 0;
    QWidget* parent = nullptr;
    QString details;
    vkModal::ScopedAnswer answer([&](QDialog& error) {
        ++shown;
        parent = error.parentWidget();
        details = error.findChild<QTextBrowser*>("textErrorBrowser")->toPlainText();
        error.findChild<QPushButton*>("PushButton_Ok")->click();
    });

    button(dialog, "pushButtonConfFirewall")->click();

    EXPECT_EQ(shown, 1);
    // The error dialog is parented to the warning, and its details give code 0 and the tool's
    // path.
    EXPECT_EQ(parent, &dialog);
    EXPECT_NE(details.indexOf("Code : 0\n"), -1) << details.toStdString();
    EXPECT_NE(details.indexOf(QString::fromStdString(net.path("/sbin/qonf2"))), -1) << details.toStdString();
    EXPECT_TRUE(dialog.isVisible());
}

// Close is the window's only way out and its default button: a click on it and
// Return wherever the focus is both close the dialog.
TEST_F(SlpWarningTest, closeAndReturnHideTheDialogAndFinishIt) {
    for (const bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn ? "Return" : "click on Close");
        frmSLPWarningImpl dialog;
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        if (byReturn)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Return);
        else
            QTest::mouseClick(button(dialog, "PushButton_Close"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        // finished must be emitted exactly once, whichever way the dialog was closed.
        EXPECT_EQ(finished.count(), 1);
    }
}

} // namespace
