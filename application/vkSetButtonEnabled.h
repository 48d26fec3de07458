#pragma once

class QWidget;

// Enables or greys a button. A button greyed while it holds its window's focus
// would hand the focus on to the next widget of the tab chain, often a button
// with another, wider action (Purge File to Purge All, Down to OK) that the next
// Return would press; the focus goes to `instead` first, the list or box the
// button acts on.
void vkSetButtonEnabled(QWidget& button, bool enabled, QWidget& instead);
