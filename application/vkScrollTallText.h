#pragma once

class QLabel;

// A message that names a path may be longer than a screen can hold even broken into lines:
// its window would reach past the bottom of the screen and take its buttons with it. When
// the label's text makes its window, laid out at that width, taller than the screen (less
// the frame the window manager draws, and less `reserved` for what the window may show
// later), the label is put into a part of the window that scrolls, just tall enough for the
// window to fit; the whole text stays in the label, to be scrolled through. A window that
// fits is left as it is. Said once, for a window whose text does not change afterwards.
void vkScrollTallText(QLabel& label, int windowWidth, int reserved = 0);
