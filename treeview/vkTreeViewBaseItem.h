#pragma once

#include <QTreeWidgetItem>

class vkTreeView;

// An item of a lazily expanded tree view. It always shows the open marker at
// first: whether it has children is known only once the source was asked, on
// the first opening.
class vkTreeViewBaseItem : public QTreeWidgetItem {
public:
    // Item kinds; every value above 1000 marks an item of the framework.
    enum Kind { BaseKind = 1001, RootKind = 1002, PlainKind = 1003, DirectoryObjectKind = 1004 };

    explicit vkTreeViewBaseItem(vkTreeViewBaseItem* parent);
    explicit vkTreeViewBaseItem(vkTreeView* parent);
    ~vkTreeViewBaseItem() override;

    // Whether the item's children have been asked from the source.
    void setLoaded(bool aValue);
    bool getLoaded() const;

    // Shows or takes away the open marker.
    void setExpandable(bool expandable);
    bool isExpandable() const;

    int rtti() const { return type(); }

protected:
    vkTreeViewBaseItem(vkTreeViewBaseItem* parent, int kind);
    vkTreeViewBaseItem(vkTreeView* parent, int kind);

private:
    bool m_loaded = false;
};

// Tells whether a list item belongs to the framework.
inline bool isTreeViewFrameworkItem(const QTreeWidgetItem* item) {
    return item != nullptr && item->type() > 1000;
}
