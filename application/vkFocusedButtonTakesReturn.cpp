/*
 * Installs one shared key filter on each push button of the dialog, so a plain Return or Enter on
 * an enabled button clicks it and the key stops there.
 */
#include "vkFocusedButtonTakesReturn.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class ReturnOnButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored, so keypad Enter still counts as plain.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void vkFocusedButtonTakesReturn(QDialog& dialog) {
    auto* filter = new ReturnOnButton(&dialog);
    // Only buttons present now get the filter; the filter is a child of the dialog.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        button->installEventFilter(filter);
}
