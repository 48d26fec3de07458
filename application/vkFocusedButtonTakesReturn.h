#pragma once

class QDialog;

// In a dialog without a default button, Return and Enter on a focused push button press
// that button, and Return anywhere else still presses none. Auto-default buttons cannot
// give this: Qt makes the first of them the default of a dialog that has none, at every
// showing, so that Return in the dialog's list or boxes would press it. The buttons of such
// a dialog stay without auto-default, and this takes their Return instead.
void vkFocusedButtonTakesReturn(QDialog& dialog);
