/*
 * The root item, placed directly in the view as a top-level item typed RootKind.
 */
#include "vkTreeViewRootItem.h"

#include "CTrace.h"

vkTreeViewRootItem::vkTreeViewRootItem(vkTreeView* parent) : vkTreeViewBaseItem(parent, RootKind) {
    CTrace::Debug("vkTreeViewRootItem::vkTreeViewRootItem( vkTreeView* aParent)");
}

vkTreeViewRootItem::~vkTreeViewRootItem() {
    CTrace::Debug("vkTreeViewRootItem::~vkTreeViewRootItem()");
}
