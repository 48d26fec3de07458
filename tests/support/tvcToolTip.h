#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QString>

class QAbstractItemView;
class QWidget;

namespace tvctest {

// The tool tip a person sees who brings the pointer from the corner of the window to the point
// of the widget and rests it there, as plain text, its line breaks left out; empty when none
// shows within wait ms. The tool tip stays shown.
QString hoverToolTip(QWidget* widget, QPoint point, int wait = 3000);

// Whether the view shows less of the cell than its text needs: the name is cut there.
bool isCut(const QAbstractItemView& view, const QModelIndex& index);

// The tool tip the pointer resting on the shown part of the cell brings up, as hoverToolTip
// reads it; hidden again afterwards.
QString hoverCellToolTip(QAbstractItemView& view, const QModelIndex& index, int wait = 3000);

} // namespace tvctest
