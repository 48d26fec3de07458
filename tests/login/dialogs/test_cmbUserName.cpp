#include "cmbUserName.h"

#include "returnKey.h"
#include "tvcTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using tvctest::TraceCapture;

namespace {

// The box beside another field in an active window, so the focus can really move.
struct Form {
    QWidget window;
    cmbUserName* box = new cmbUserName(&window, "LineEdit_UserName");
    QLineEdit* other = new QLineEdit(&window);

    Form() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void focus(QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }, 2000));
    }
};

TEST(cmbUserName, isAnEditableBoxUnderItsName) {
    cmbUserName box(nullptr, "LineEdit_UserName");
    EXPECT_TRUE(box.isEditable());
    EXPECT_EQ(box.objectName(), "LineEdit_UserName");
}

TEST(cmbUserName, everyFocusLossSignalsOnceAndGainingSignalsNothing) {
    Form form;
    QSignalSpy losing(form.box, &cmbUserName::losingFocus);
    TraceCapture trace;

    form.focus(form.box);
    EXPECT_EQ(losing.count(), 0);

    form.focus(form.other); // with an empty text as well
    EXPECT_EQ(losing.count(), 1);

    form.box->setEditText("alice");
    form.focus(form.box);
    form.focus(form.other);
    EXPECT_EQ(losing.count(), 2);
    EXPECT_EQ(trace.matching("cmbUserName::focusOutEvent").size(), 2u);
    EXPECT_EQ(trace.matching("cmbUserName::test").size(), 2u);
}

// The focus leaves the box without the user moving on to another widget of the
// window: the window hides (and forgets its focus, as the program's forms do),
// another window takes the activation, the box opens its own list from the
// keyboard. None of these signals; Tab afterwards does, once.
TEST(cmbUserName, aFocusLossThatIsNoMoveInsideTheShownActiveWindowSignalsNothing) {
    struct Case {
        const char* name;
        std::function<void(Form&)> leave;
    };
    const Case cases[] = {
        {"the window hides",
         [](Form& form) {
             form.window.hide();
             form.box->clearFocus();
             form.window.show();
             ASSERT_TRUE(tvctest::activate(form.window));
             form.focus(form.box);
         }},
        {"another window is activated",
         [](Form& form) {
             QWidget other;
             other.show();
             ASSERT_TRUE(tvctest::activate(other));
             EXPECT_FALSE(form.box->hasFocus());
             other.hide();
             ASSERT_TRUE(tvctest::activate(form.window));
             ASSERT_TRUE(QTest::qWaitFor([&] { return form.box->hasFocus(); }, 2000));
         }},
        {"its list opens and closes",
         [](Form& form) {
             QTest::keyClick(form.box, Qt::Key_F4);
             ASSERT_TRUE(QTest::qWaitFor([&] { return form.box->view()->isVisible(); }, 2000));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !form.box->view()->isVisible(); }, 2000));
             ASSERT_TRUE(QTest::qWaitFor([&] { return form.box->hasFocus(); }, 2000));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        form.box->addItems({"alice", "bob"});
        form.box->setEditText("alice");
        form.focus(form.box);
        QSignalSpy losing(form.box, &cmbUserName::losingFocus);

        c.leave(form);
        EXPECT_EQ(losing.count(), 0);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(form.other->hasFocus());
        EXPECT_EQ(losing.count(), 1);
    }
}

TEST(cmbUserName, receiversRunInsideTheFocusLossAfterTheOwnTestSlot) {
    Form form;
    form.focus(form.box);
    TraceCapture trace;
    std::vector<std::string> seenBeforeReceiver;
    QObject::connect(form.box, &cmbUserName::losingFocus, form.box, [&] {
        seenBeforeReceiver = trace.messages();
        // A receiver may change the text before the box finishes its focus-out work.
        form.box->setEditText("changed.Sales.Acme");
    });

    form.focus(form.other);

    ASSERT_GE(seenBeforeReceiver.size(), 2u);
    const std::string last = seenBeforeReceiver.back();
    const std::string beforeLast = seenBeforeReceiver[seenBeforeReceiver.size() - 2];
    EXPECT_NE(beforeLast.find("cmbUserName::focusOutEvent"), std::string::npos) << beforeLast;
    EXPECT_NE(last.find("cmbUserName::test"), std::string::npos) << last;
    EXPECT_EQ(form.box->currentText(), "changed.Sales.Acme");
}

} // namespace
