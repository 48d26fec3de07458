#pragma once

class vkTreeViewBaseItem;

// Where a lazily expanded tree view gets the children of a node from.
class vkTreeSource {
public:
    vkTreeSource() = default;
    vkTreeSource(const vkTreeSource&) = default;
    vkTreeSource& operator=(const vkTreeSource&) = default;

    // Creates the children of the item as items of its view, under it, and
    // returns how many it created (0 when the node has none). Failures are thrown.
    virtual int deriveChildrenFrom(vkTreeViewBaseItem* item) = 0;
    virtual ~vkTreeSource();
};
