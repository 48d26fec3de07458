#pragma once

#include "tvcConventions.h"
#include "vkTreeSource.h"

#include <QList>
#include <QString>

#include <string>

class absQDSObject;

// Fills a tree view with the objects of a directory tree: the children of a
// node are the node's subordinates, optionally only those of some object classes.
class vkBDAPTreeSource : public vkTreeSource {
public:
    TVC_EXCEPTION;

    vkBDAPTreeSource();
    ~vkBDAPTreeSource() override;

    void setTreeName(const std::string& treeName);
    std::string getTreeName() const;

    // With no filter every class is listed; with filters, the objects of each
    // filter in the order the filters were added.
    void addClassFilter(const QString& className);
    void removeClassFilter(const QString& className);
    void clearClassFilters();

    // Asks the directory for everything first, so a failure creates no item.
    int deriveChildrenFrom(vkTreeViewBaseItem* item) override;
    // Only the root item and directory-object items can take children.
    void appendChildTo(vkTreeViewBaseItem* item, const absQDSObject& object);

private:
    std::string m_treeName;
    QList<QString> m_classFilters;
};
