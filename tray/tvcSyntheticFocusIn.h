#pragma once

class QWidget;

// Hands the application an X FocusIn event (mode NotifyNormal, detail
// NotifyAncestor) for the widget's window, as if the window had just received
// the keyboard focus. Nothing happens off X11.
void tvcSyntheticFocusIn(QWidget* target);

// The same, unless a shown window of the application other than the target
// holds the keyboard: the toolkit's active window, or the window the X server
// hands the keys to, whose focus-in the toolkit may not have read yet.
void tvcSyntheticFocusInUnlessHeld(QWidget* target);
