/*
 * Gives lazily loaded items a loaded flag and an open marker driven by Qt's child indicator
 * policy. The public constructors delegate with BaseKind, and subclasses pass their own kind
 * through the protected ones. The kind becomes the item type that isTreeViewFrameworkItem compares
 * against 1000. Every new item starts not loaded and with the marker shown.
 */
#include "vkTreeViewBaseItem.h"

#include "CTrace.h"
#include "vkTreeView.h"

vkTreeViewBaseItem::vkTreeViewBaseItem(vkTreeViewBaseItem* parent) : vkTreeViewBaseItem(parent, BaseKind) {}

vkTreeViewBaseItem::vkTreeViewBaseItem(vkTreeView* parent) : vkTreeViewBaseItem(parent, BaseKind) {}

vkTreeViewBaseItem::vkTreeViewBaseItem(vkTreeViewBaseItem* parent, int kind) : QTreeWidgetItem(parent, kind) {
    CTrace::Debug("vkTreeViewBaseItem::vkTreeViewBaseItem( vkTreeViewBaseItem* aParent)");
    setExpandable(true);
}

vkTreeViewBaseItem::vkTreeViewBaseItem(vkTreeView* parent, int kind) : QTreeWidgetItem(parent, kind) {
    CTrace::Debug("vkTreeViewBaseItem::vkTreeViewBaseItem( vkTreeView* aParent)");
    setExpandable(true);
}

vkTreeViewBaseItem::~vkTreeViewBaseItem() {
    CTrace::Debug("vkTreeViewBaseItem::~vkTreeViewBaseItem()");
}

void vkTreeViewBaseItem::setLoaded(bool aValue) {
    CTrace::Debug("vkTreeViewBaseItem::setLoaded( bool aValue)");
    m_loaded = aValue;
}

bool vkTreeViewBaseItem::getLoaded() const {
    CTrace::Debug("vkTreeViewBaseItem::getLoaded()");
    return m_loaded;
}

void vkTreeViewBaseItem::setExpandable(bool expandable) {
    // ShowIndicator forces the marker even without children; the other policy shows it only once
    // children exist.
    setChildIndicatorPolicy(expandable ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool vkTreeViewBaseItem::isExpandable() const {
    // An item with two children still counts as expandable after setExpandable(false).
    return childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator || childCount() > 0;
}
