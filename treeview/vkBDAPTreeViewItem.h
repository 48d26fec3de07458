#pragma once

#include "absQDSObject.h"
#include "vkTreeViewItem.h"

class vkTreeViewRootItem;

// One directory object in the tree, shown by its short name with the picture of its class.
class vkBDAPTreeViewItem : public vkTreeViewItem {
public:
    explicit vkBDAPTreeViewItem(vkTreeViewRootItem* parent);
    explicit vkBDAPTreeViewItem(vkBDAPTreeViewItem* parent);
    ~vkBDAPTreeViewItem() override;

    // Every column shows the object's short name.
    QVariant data(int column, int role) const override;

    absQDSObject getQDSObject() const;
    // Also sets the class picture and takes the open marker from an object with nothing below it.
    void setQDSObject(const absQDSObject& object);

private:
    absQDSObject m_object;
};
