// Keeps a map from class name to picture that items read when their object is set, and reads back
// the object under the first selected item.
#define TVC_REVISION "$Revision: 2982 $"
#include "vkBDAPTreeView.h"

#include "vkBDAPTreeViewItem.h"

vkBDAPTreeView::vkBDAPTreeView(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : vkTreeView(parent, name, flags) {
    TVC_TRACE_METHOD();
}

vkBDAPTreeView::~vkBDAPTreeView() {
    TVC_TRACE_METHOD();
}

void vkBDAPTreeView::associateIcon(const QString& className, const QPixmap& picture) {
    TVC_TRACE_METHOD();
    // Inserting again replaces the class's earlier picture; items already shown keep the old one
    // until their object is set again.
    m_icons.insert(className, picture);
}

void vkBDAPTreeView::dissociateIcon(const QString& className) {
    TVC_TRACE_METHOD();
    m_icons.remove(className);
}

QPixmap vkBDAPTreeView::associatedIcon(const QString& className) const {
    TVC_TRACE_METHOD();
    // An unknown class gives a null pixmap, which becomes an empty icon on the item.
    return m_icons.value(className);
}

absQDSObject vkBDAPTreeView::getSelectedQDSObject() const {
    TVC_TRACE_METHOD();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return absQDSObject();
    // With several items selected, only the first one in the selection list counts.
    const QTreeWidgetItem* item = selected.first();
    if (item->type() == vkTreeViewBaseItem::RootKind)
        return absQDSObject();
    if (item->type() == vkTreeViewBaseItem::DirectoryObjectKind)
        return static_cast<const vkBDAPTreeViewItem*>(item)->getQDSObject();
    // Any other kind of item being selected is treated as an assertion failure and thrown.
    TVC_THROW("Assertion: (selitem->rtti() == 1002) || (selitem->rtti() == 1004)", bcpException::AssertionCode);
}
