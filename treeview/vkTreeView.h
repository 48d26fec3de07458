#pragma once

#include "guiExceptionProcessor.h"
#include "tvcConventions.h"

#include <QTreeWidget>

class vkTreeSource;
class vkTreeViewBaseItem;
class vkTreeViewRootItem;

// A tree whose content is fetched on demand: the children of a node are asked
// from the tree source the first time the node is opened, never before. The
// view knows nothing of what it shows; a holder adds the columns, sets the
// source and names the root. Failures of the source are shown in the error
// dialog over the view and leave the node ready to be opened again.
class vkTreeView : public QTreeWidget, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit vkTreeView(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~vkTreeView() override;

    // Not owned; the source must live as long as the view.
    void setTreeSource(vkTreeSource* source);
    // Throws the -777 assertion when no source is set.
    vkTreeSource* getTreeSource() const;

    // The current root item; a new one after every clear.
    vkTreeViewRootItem* getRootItem() const;

    // A reloadable view forgets a node's children when it is closed and asks the source again at the next opening.
    void setReloadable(bool reloadable);
    bool getReloadable() const;

    // Opens or closes the item the way a click on its open marker does.
    virtual void setOpen(QTreeWidgetItem* item, bool open);

    // Deletes every item and puts a new root item with the text "ROOT" in place.
    void clear();

    virtual void doCollapse(vkTreeViewBaseItem* item);
    virtual void doExpand(vkTreeViewBaseItem* item);

private:
    // Every opening and closing arrives here, the user's and setOpen's alike.
    void onOpenedOrClosed(QTreeWidgetItem* item, bool open);
    void createRootItem();

    vkTreeSource* m_pTreeSource = nullptr;     // not owned
    vkTreeViewRootItem* m_pRootItem = nullptr; // owned by the list
    bool m_reloadable = false;
};
