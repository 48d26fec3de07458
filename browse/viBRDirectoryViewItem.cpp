/*
 * Behaviour shared by server, volume and directory rows. It keeps the view the item was made in
 * and routes opening and closing through that view, so the change is not reported back. On
 * destruction it unregisters the item from the view, and it sorts rows by name.
 */
#include "viBRDirectoryViewItem.h"

#include "BRDirectoryView.h"
#include "tvcConventions.h"

viBRDirectoryViewItem::viBRDirectoryViewItem(QTreeWidget* view) : QTreeWidgetItem(view), m_view(view) {
    TVC_TRACE_METHOD();
}

viBRDirectoryViewItem::viBRDirectoryViewItem(QTreeWidget* view, QTreeWidgetItem* parent)
    : QTreeWidgetItem(parent), m_view(view) {
    TVC_TRACE_METHOD();
}

viBRDirectoryViewItem::~viBRDirectoryViewItem() {
    TVC_TRACE_METHOD();
    // A login dialog may still report success for this item after it is gone.
    if (BRDirectoryView* view = getDirectoryView())
        view->forgetItem(this);
}

BRDirectoryView* viBRDirectoryViewItem::getDirectoryView() const {
    return qobject_cast<BRDirectoryView*>(m_view);
}

void viBRDirectoryViewItem::setOpen(bool open) {
    applyOpen(open);
}

void viBRDirectoryViewItem::applyOpen(bool open) {
    if (BRDirectoryView* view = getDirectoryView())
        view->setExpandedQuietly(this, open);
    else
        setExpanded(open);
}

bool viBRDirectoryViewItem::operator<(const QTreeWidgetItem& other) const {
    // Names compare case-insensitively first; names equal but for case fall back to the
    // case-sensitive order, so "Doc" sorts before "doc".
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    const int order = text(column).compare(other.text(column), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : text(column) < other.text(column);
}
