#pragma once

class QWidget;

// A window that is hidden and shown again remembers which of its widgets had the
// focus and hands it back at the next showing: a logout question left with Cancel
// focused would open on Cancel, and Return would cancel it. Every form forgets it
// when the program hides it, so each showing starts where the first one did: on
// the widget the form's code gives the focus while it fills itself for the
// showing, else as the tab order and the default button put it. A window the
// desktop hides (minimised, another workspace) keeps its focus.
void vkFreshFocus(QWidget& window);
