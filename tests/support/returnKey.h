#pragma once

// Return on a focused push button, as a person gives it: Tab until the button
// has the focus, then Return, and a record of every button the key clicked.
#include "vkModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tvctest {

// A button as the tables name it: its object name, or its text where it has none (a message box's).
inline QString buttonName(const QAbstractButton* button) {
    return button->objectName().isEmpty() ? button->text() : button->objectName();
}

// The buttons of a window, in the order they are clicked while the object lives.
class ClickedButtons {
public:
    explicit ClickedButtons(QWidget& window) : m_names(std::make_shared<QStringList>()) {
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            std::shared_ptr<QStringList> names = m_names;
            m_connections.push_back(QObject::connect(button, &QAbstractButton::clicked, button,
                                                     [names, button] { names->append(buttonName(button)); }));
        }
    }
    ~ClickedButtons() {
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
    }
    ClickedButtons(const ClickedButtons&) = delete;
    ClickedButtons& operator=(const ClickedButtons&) = delete;

    QStringList names() const { return *m_names; }

private:
    std::shared_ptr<QStringList> m_names;
    std::vector<QMetaObject::Connection> m_connections;
};

// Makes the window the active one, so that the keys reach its focus.
inline ::testing::AssertionResult activate(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window))
        return ::testing::AssertionFailure() << "the window was never shown";
    for (int attempt = 0; attempt < 3; ++attempt) {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        if (QTest::qWaitForWindowActive(&window, 2000))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the window never became active";
}

// The object name of the widget with the focus; "(none)" when no widget has it.
inline std::string focusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName().toStdString() : std::string("(none)");
}

// The dialog is the window that takes the keys, and its focus is on one of its widgets.
inline bool takesTheKeys(QDialog* dialog) {
    dialog->activateWindow();
    return QTest::qWaitFor([dialog] {
        return QApplication::activeWindow() == dialog && QApplication::focusWidget() != nullptr &&
               QApplication::focusWidget()->window() == dialog;
    });
}

// Presses Tab on whatever has the focus, as a person does, until `target` has it;
// Shift+Tab where the focus starts in a box that takes Tab as text.
inline ::testing::AssertionResult tabTo(QWidget* target, bool backwards = false) {
    for (int presses = 0; presses < 60; ++presses) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == target)
            return ::testing::AssertionSuccess();
        if (focus == nullptr)
            return ::testing::AssertionFailure() << "nothing has the focus";
        if (backwards)
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(focus, Qt::Key_Tab);
    }
    return ::testing::AssertionFailure() << "Tab never reaches " << target->objectName().toStdString();
}

// Tabs to `button` in its window and presses Return (or the key given) there; the buttons the key clicked.
inline QStringList returnOn(QAbstractButton* button, bool backwards = false, Qt::Key key = Qt::Key_Return) {
    if (button == nullptr)
        return {};
    QPointer<QWidget> window = button->window();
    ClickedButtons clicked(*window);
    EXPECT_TRUE(tabTo(button, backwards));
    if (QApplication::focusWidget() == button)
        QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    return clicked.names();
}

// The push button of a window with the text or object name given.
template <class Button = QAbstractButton> Button* findButton(QWidget& window, const QString& name) {
    for (Button* button : window.findChildren<Button*>())
        if (buttonName(button) == name || button->text() == name)
            return button;
    ADD_FAILURE() << "no button " << name.toStdString();
    return nullptr;
}

// Answers each message box by Tab to the button named and Return, one name a box; records the
// boxes, their default buttons (empty for a box without one) and the buttons the key clicked.
// Any other dialog, or a box past the names, is rejected.
class KeyedBoxes {
public:
    explicit KeyedBoxes(QStringList buttons)
        : m_buttons(std::move(buttons)), m_answer([this](QDialog& dialog) {
              auto* box = qobject_cast<QMessageBox*>(&dialog);
              if (box == nullptr || m_buttons.isEmpty()) {
                  dialog.reject();
                  return;
              }
              texts << box->text();
              defaults << (box->defaultButton() != nullptr ? box->defaultButton()->text() : QString());
              ASSERT_TRUE(activate(*box));
              clicked << returnOn(findButton(*box, m_buttons.takeFirst()));
              if (box->isVisible())
                  box->reject();
          }) {}

    QStringList texts, defaults, clicked;

private:
    QStringList m_buttons;
    vkModal::ScopedAnswer m_answer;
};

} // namespace tvctest
