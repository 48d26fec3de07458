/*
 * Gives a window a filter that clears its focus widget when the program, not the desktop, hides
 * it.
 */
#include "vkFreshFocus.h"

#include <QEvent>
#include <QWidget>

namespace {

class ForgetFocusOnHide : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Hide && !event->spontaneous() && window->isWindow()) {
            if (QWidget* focus = window->focusWidget())
                focus->clearFocus();
        }
        // Never consumes the event, so the hide goes on as usual.
        return false;
    }
};

} // namespace

void vkFreshFocus(QWidget& window) {
    window.installEventFilter(new ForgetFocusOnHide(&window)); // owned by the window
}
