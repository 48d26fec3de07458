#pragma once

class QAbstractItemView;

// A list or tree of names (files, folders, paths, users, servers, contexts) cuts a
// name too long for its cell with "…", or leaves part of it outside the view. The
// pointer resting on such a cell shows the cell's whole text as a tool tip. A cell
// that shows its whole text needs none, and one that has a tool tip of its own
// keeps it. Said once per view; the view's own delegate still paints the cells.
void vkWholeNameToolTip(QAbstractItemView& view);
