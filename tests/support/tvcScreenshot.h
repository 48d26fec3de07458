#pragma once

#include <QString>

#include <cstddef>

class QLabel;
class QWidget;

namespace tvctest {

// Shows the window when needed, waits until the X server has painted it, checks
// that the picture is not empty (more than minimumColours colours) and saves it
// as <folder>/<name>.png for people to look at. Needs the xcb platform.
void captureWindow(QWidget& window, const QString& folder, const QString& name, std::size_t minimumColours = 3);

// Pixels of the widget's rendered picture that are clearly red: a name shown as
// markup ("<font color=red>") paints them, a name shown as plain text does not.
int redPixels(QWidget* widget);

// Whether the label paints its text as typed: the same glyphs, at the same places, as a
// plain-text label with the same text, font, size and layout. A name taken as markup
// ("<h1>x", "<font size=7>x") paints other glyphs, in another size.
bool paintsAsPlainText(const QLabel* label);

} // namespace tvctest
