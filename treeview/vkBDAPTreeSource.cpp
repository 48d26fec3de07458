// Expands tree-view nodes from the directory. deriveChildrenFrom opens a content-management
// context on the set tree and asks for the subordinates of the node's object, or of "[Root]" for
// anything that is not a directory-object item. It asks once without a filter, or once per class
// filter. Only then does it create one item per result through appendChildTo. The class filters
// form a list without duplicates, kept in the order they were added.
#define TVC_REVISION "$Revision: 2982 $"
#include "vkBDAPTreeSource.h"

#include "absQDSObject.h"
#include "qdsContext.h"
#include "vkBDAPTreeViewItem.h"
#include "vkTreeViewRootItem.h"

#include <list>

vkBDAPTreeSource::vkBDAPTreeSource() {
    TVC_TRACE_METHOD();
}

vkBDAPTreeSource::~vkBDAPTreeSource() {
    TVC_TRACE_METHOD();
}

void vkBDAPTreeSource::setTreeName(const std::string& treeName) {
    TVC_TRACE_METHOD();
    m_treeName = treeName;
}

std::string vkBDAPTreeSource::getTreeName() const {
    TVC_TRACE_METHOD();
    return m_treeName;
}

void vkBDAPTreeSource::addClassFilter(const QString& className) {
    TVC_TRACE_METHOD();
    // Duplicates are skipped, so a single removeClassFilter call removes a class completely.
    if (!m_classFilters.contains(className))
        m_classFilters.append(className);
}

void vkBDAPTreeSource::removeClassFilter(const QString& className) {
    TVC_TRACE_METHOD();
    m_classFilters.removeOne(className);
}

void vkBDAPTreeSource::clearClassFilters() {
    TVC_TRACE_METHOD();
    m_classFilters.clear();
}

int vkBDAPTreeSource::deriveChildrenFrom(vkTreeViewBaseItem* item) {
    TVC_TRACE_METHOD();
    QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
    context.setTree(m_treeName);

    absQDSObject parent;
    if (item->rtti() == vkTreeViewBaseItem::DirectoryObjectKind)
        parent = static_cast<vkBDAPTreeViewItem*>(item)->getQDSObject();
    else
        parent.setName("[Root]");

    std::list<absQDSObject> children;
    if (m_classFilters.isEmpty()) {
        // An empty class string asks for every class in one call; with the filters "A" then "B",
        // A's results come before B's.
        children = context.obtainSubordinates(parent, std::string());
    } else {
        for (const QString& filter : m_classFilters) {
            const absQDSObject parentCopy = parent;
            // splice moves the returned nodes onto the end of children without copying the
            // objects.
            children.splice(children.end(), context.obtainSubordinates(parentCopy, filter.toUtf8().toStdString()));
        }
    }

    for (const absQDSObject& child : children)
        appendChildTo(item, child);
    // The number of items created, which is every object the directory returned.
    return static_cast<int>(children.size());
}

void vkBDAPTreeSource::appendChildTo(vkTreeViewBaseItem* item, const absQDSObject& object) {
    TVC_TRACE_METHOD();
    // The kind is checked before any cast, so an unsuitable item throws instead of being cast
    // wrongly.
    if (item == nullptr ||
        (item->rtti() != vkTreeViewBaseItem::RootKind && item->rtti() != vkTreeViewBaseItem::DirectoryObjectKind))
        TVC_THROW("Assertion: (aItem->rtti() == 1002) || (aItem->rtti() == 1004)", bcpException::AssertionCode);
    vkBDAPTreeViewItem* child = nullptr; // owned by its parent item
    if (item->rtti() == vkTreeViewBaseItem::RootKind)
        child = new vkBDAPTreeViewItem(static_cast<vkTreeViewRootItem*>(item));
    else
        child = new vkBDAPTreeViewItem(static_cast<vkBDAPTreeViewItem*>(item));
    // The object is set after the item is attached under its parent, so setQDSObject can already
    // reach the view for the class picture.
    child->setQDSObject(object);
}
