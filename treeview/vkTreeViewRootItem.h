#pragma once

#include "vkTreeViewBaseItem.h"

// The single top-level item of a tree view; opening it asks the source for the top of the tree.
class vkTreeViewRootItem : public vkTreeViewBaseItem {
public:
    explicit vkTreeViewRootItem(vkTreeView* parent);
    ~vkTreeViewRootItem() override;
};
