#include "cmbUserName.h"

#include "tvcTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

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
