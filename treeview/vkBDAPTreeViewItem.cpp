/*
 * Shows one directory object that the item holds as its own copy. The display text is read from
 * that object whenever the view asks. The class picture and the open marker are set only when
 * setQDSObject runs.
 */
#include "vkBDAPTreeViewItem.h"

#include "CTrace.h"
#include "vkBDAPTreeView.h"
#include "vkTreeViewRootItem.h"

vkBDAPTreeViewItem::vkBDAPTreeViewItem(vkTreeViewRootItem* parent) : vkTreeViewItem(parent, DirectoryObjectKind) {
    CTrace::Debug("vkBDAPTreeViewItem::vkBDAPTreeViewItem( vkTreeViewRootItem* aParent)");
}

vkBDAPTreeViewItem::vkBDAPTreeViewItem(vkBDAPTreeViewItem* parent) : vkTreeViewItem(parent, DirectoryObjectKind) {
    CTrace::Debug("vkBDAPTreeViewItem::vkBDAPTreeViewItem( vkBDAPTreeViewItem* aParent)");
}

vkBDAPTreeViewItem::~vkBDAPTreeViewItem() {
    CTrace::Debug("vkBDAPTreeViewItem::~vkBDAPTreeViewItem()");
}

QVariant vkBDAPTreeViewItem::data(int column, int role) const {
    // The display role is served from the held object in every column; every other role goes to
    // the base item.
    if (role == Qt::DisplayRole)
        return QString::fromStdString(m_object.getShortName());
    return vkTreeViewItem::data(column, role);
}

absQDSObject vkBDAPTreeViewItem::getQDSObject() const {
    return m_object;
}

void vkBDAPTreeViewItem::setQDSObject(const absQDSObject& object) {
    CTrace::Debug("vkBDAPTreeViewItem::setQDSObject( absQDSObject aObject)");
    m_object = object;
    // Without a vkBDAPTreeView above it, the item gets no class picture.
    if (auto* view = dynamic_cast<vkBDAPTreeView*>(treeWidget()))
        setIcon(0, QIcon(view->associatedIcon(QString::fromStdString(object.getBaseClass()))));
    // Only a zero count clears the open marker; a later nonzero count does not set it again here.
    if (object.getSubordinateCount() == 0)
        setExpandable(false);
    // Makes the view fetch the text again, since data() reads it from m_object.
    emitDataChanged();
}
