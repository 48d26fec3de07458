#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace tvctest {

// The tool tip a person sees who brings the pointer from the corner of the window to the point
// of the widget and rests it there, as plain text, its line breaks left out; empty when none
// shows within wait ms. The tool tip stays shown.
QString hoverToolTip(QWidget* widget, QPoint point, int wait = 3000);

} // namespace tvctest
