#include "vkSetButtonEnabled.h"

#include <QWidget>

void vkSetButtonEnabled(QWidget& button, bool enabled, QWidget& instead) {
    // The window's focus widget, also while another window is active: a refresh
    // after a modal box greys the button before its window has the keyboard back.
    if (!enabled && button.window()->focusWidget() == &button && instead.isEnabled() &&
        instead.isVisibleTo(button.window()))
        instead.setFocus(Qt::OtherFocusReason);
    button.setEnabled(enabled);
}
