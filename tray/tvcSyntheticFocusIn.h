#pragma once

class QWidget;

// Hands the application an X FocusIn event (mode NotifyNormal, detail
// NotifyAncestor) for the widget's window, as if the window had just received
// the keyboard focus. Nothing happens off X11.
void tvcSyntheticFocusIn(QWidget* target);
