#pragma once

#include "vkTreeViewBaseItem.h"

// An item below the root of a tree view.
class vkTreeViewItem : public vkTreeViewBaseItem {
public:
    explicit vkTreeViewItem(vkTreeViewBaseItem* parent);
    ~vkTreeViewItem() override;

protected:
    vkTreeViewItem(vkTreeViewBaseItem* parent, int kind);
};
