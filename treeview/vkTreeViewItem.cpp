/*
 * A plain child item typed PlainKind; the protected constructor lets subclasses pass another kind
 * to the base item.
 */
#include "vkTreeViewItem.h"

#include "CTrace.h"

vkTreeViewItem::vkTreeViewItem(vkTreeViewBaseItem* parent) : vkTreeViewItem(parent, PlainKind) {}

vkTreeViewItem::vkTreeViewItem(vkTreeViewBaseItem* parent, int kind) : vkTreeViewBaseItem(parent, kind) {
    CTrace::Debug("vkTreeViewItem::vkTreeViewItem( vkTreeViewBaseItem* aParent)");
}

vkTreeViewItem::~vkTreeViewItem() {
    CTrace::Debug("vkTreeViewItem::~vkTreeViewItem()");
}
