// The program object inside one process: its event loop survives exceptions
// that slots let through, its main dialog ends the loop, and its translation
// directory follows QTDIR.
#include "frmExceptionImpl.h"
#include "qtTVCApplication2.h"
#include "tvcPictures.h"
#include "tvcTestSupport.h"
#include "vkMessageBox.h"
#include "vkModal.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace {

// Set by the global environment before any test runs and cleared after the last one, so every test
// reaches the same program object through this pointer.
qtTVCApplication2* program = nullptr;

// One program object for the whole test program, as in every real one.
class ProgramEnvironment : public ::testing::Environment {
public:
    // The pointer is published before Initialize runs, and Initialize runs only once for the whole
    // test program, which is why initializeTwiceIsAnAssertion can expect the second call to fail.
    void SetUp() override {
        m_program = std::make_unique<qtTVCApplication2>();
        program = m_program.get();
        m_program->Initialize(m_argc, m_argv);
    }
    // The toolkit must go before the process's static objects do, as at the end of a main().
    void TearDown() override {
        // Clearing the pointer before the reset leaves no test holding a destroyed object.
        program = nullptr;
        m_program.reset();
    }

private:
    // Initialize takes a writable argc and argv; argv ends with a null entry after its one name,
    // as in a real main.
    int m_argc = 1;
    char m_name[32] = "test_program_object";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<qtTVCApplication2> m_program;
};

// Google Test takes ownership of the environment; the variable exists only so the registration
// runs during static initialisation.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

// Answers each modal error dialog shown while an instance lives: it counts the dialog, records its
// label text and parent, then clicks Ok so the event loop can go on.
struct ErrorDialogs {
    int shown = 0;
    QStringList descriptions;
    QList<QWidget*> parents;
    // The answer captures this, so an ErrorDialogs must stay where it was made while dialogs can
    // appear.
    vkModal::ScopedAnswer answer{[this](QDialog& dialog) {
        ++shown;
        descriptions << dialog.findChild<QLabel*>("textErrorLabel")->text();
        parents << dialog.parentWidget();
        dialog.findChild<QPushButton*>("PushButton_Ok")->click();
    }};
};

// Exceptions arrive by three routes: two zero-delay timers (one bcpException, one standard
// exception), then a button click at 10 ms. The timer at 30 ms proves the loop survived all three,
// and its exit code 5 must come back from Run.
TEST(ProgramObject, anExceptionASlotLetsThroughIsShownAndTheLoopGoesOn) {
    ErrorDialogs dialogs;
    bool laterEventRan = false;
    QTimer::singleShot(0, [] { throw bcpException("from a timer slot", 3, "krnX.cpp", 1, "Undefined"); });
    QTimer::singleShot(0, [] { throw std::runtime_error("not one of ours"); });
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked,
                     [] { throw bcpException("from a button", 4, "frmX.cpp", 2, "Undefined"); });
    button.show();
    QTimer::singleShot(10, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QTimer::singleShot(30, [&] {
        laterEventRan = true;
        QCoreApplication::exit(5);
    });

    EXPECT_EQ(program->Run(false), 5);

    EXPECT_TRUE(laterEventRan);
    // Zero-delay timers fire in the order they were queued, so the order of the texts is fixed;
    // the standard exception's what() text is shown as well.
    EXPECT_EQ(dialogs.descriptions, (QStringList{"from a timer slot", "not one of ours", "from a button"}));
    for (QWidget* parent : dialogs.parents)
        EXPECT_EQ(parent, nullptr);
}

// Each way of finishing the dialog must end Run with 0, even though another top-level widget is
// still shown.
TEST(ProgramObject, closingTheMainDialogEndsRunWithZeroWhileOtherWindowsAreOpen) {
    const std::function<void(QDialog&)> ways[] = {
        [](QDialog& d) { d.close(); },
        [](QDialog& d) { d.accept(); },
        [](QDialog& d) { d.reject(); },
    };
    for (const auto& way : ways) {
        QDialog main;
        QWidget other;
        other.show();
        // Each pass points the program at a fresh dialog on the stack, so no pass sees the one
        // before it.
        program->setMainWidget(&main);
        bool shownByRun = false;
        QTimer::singleShot(0, [&] {
            shownByRun = main.isVisible();
            way(main);
        });
        // If closing the main dialog did not end the loop, this timer ends it with -1 after three
        // seconds, and the check below fails instead of hanging.
        QTimer::singleShot(3000, [] { QCoreApplication::exit(-1); }); // the loop did not end by itself
        // Run(true) shows the main widget itself; shownByRun records that it was visible before
        // the way was applied.
        EXPECT_EQ(program->Run(true), 0);
        EXPECT_TRUE(shownByRun);
    }
}

TEST(ProgramObject, runWithoutTheShowFlagLeavesTheMainWidgetHidden) {
    QDialog main;
    program->setMainWidget(&main);
    // Starts as true, so the test also fails if the timer never ran.
    bool visible = true;
    QTimer::singleShot(0, [&] {
        visible = main.isVisible();
        QCoreApplication::exit(0);
    });
    program->Run(false);
    EXPECT_FALSE(visible);
}

TEST(ProgramObject, everyWindowWearsTheProductIconUnlessItSetsItsOwn) {
    const QImage product = tvcPictures::windowIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(product.isNull());
    QDialog plain;
    frmExceptionImpl error;
    vkMessageBox box(QMessageBox::Warning, QStringLiteral("Caption"), QStringLiteral("Text"));
    for (QWidget* window : std::initializer_list<QWidget*>{&plain, &error, &box}) {
        // winId creates the native window, so windowHandle is not null and carries the icon.
        window->winId(); // what the window system is told comes from the native window
        EXPECT_EQ(window->windowHandle()->icon().pixmap(16, 16).toImage(), product)
            << window->metaObject()->className();
    }
    // A window that sets its own icon must keep it; a red 16x16 image differs from the product
    // icon.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QWidget own;
    own.setWindowIcon(QIcon(red));
    own.winId();
    EXPECT_NE(own.windowHandle()->icon().pixmap(16, 16).toImage(), product);
}

// The program was initialised once by the environment; a second call must throw code -777 and must
// not make a second toolkit application.
TEST(ProgramObject, initializeTwiceIsAnAssertion) {
    int argc = 1;
    char name[] = "again";
    char* argv[] = {name, nullptr};
    try {
        program->Initialize(argc, argv);
        FAIL() << "a second toolkit application was made";
    } catch (const qtTVCApplication2::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: m_pQApplication == nullptr");
    }
}

TEST(ProgramObject, translationDirectoryFollowsQtdirWithOrWithoutTrailingSlash) {
    struct Case {
        const char* qtdir;
        QString directory;
    };
    // A trailing slash is not doubled, an empty QTDIR gives "/translations", and an unset QTDIR
    // falls back to the library's own translations path.
    const Case cases[] = {
        {"/opt/qt", "/opt/qt/translations"},
        {"/opt/qt/", "/opt/qt/translations"},
        {"", "/translations"},
        {nullptr, QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
    };
    for (const Case& c : cases) {
        // A null value stands for an unset variable, as the failure message reports.
        tvctest::ScopedEnv qtdir("QTDIR", c.qtdir);
        EXPECT_EQ(qtTVCApplication2::translationDirectory(), c.directory) << (c.qtdir ? c.qtdir : "(unset)");
    }
}

} // namespace
