// Loads tree nodes on demand. Item expansions and collapses from the list, and calls to setOpen,
// all reach onOpenedOrClosed, which shows a wait cursor and passes framework items to doExpand or
// doCollapse. doExpand asks the source at most once per item, guarded by the item's loaded flag.
// doCollapse deletes the subtree and resets that flag, but only when the view is reloadable. clear
// lets the list delete every item and then makes a new root item.
#define TVC_REVISION "$Revision: 2982 $"
#include "vkTreeView.h"

#include "vkOverrideCursor.h"
#include "vkTreeSource.h"
#include "vkTreeViewBaseItem.h"
#include "vkTreeViewRootItem.h"
#include "vkWholeNameToolTip.h"

#include <memory>

vkTreeView::vkTreeView(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QTreeWidget(parent), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    // Only non-default flags are applied, so the default leaves the widget's own flags untouched.
    if (flags != Qt::WindowFlags())
        setWindowFlags(flags);
    setRootIsDecorated(true);
    vkWholeNameToolTip(*this);
    // The lambdas capture this; with the view as context object, Qt drops these connections when
    // the view is destroyed.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onOpenedOrClosed(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onOpenedOrClosed(item, false); });
    createRootItem();
}

vkTreeView::~vkTreeView() {
    TVC_TRACE_METHOD();
}

void vkTreeView::setTreeSource(vkTreeSource* source) {
    TVC_TRACE_METHOD();
    m_pTreeSource = source;
}

vkTreeSource* vkTreeView::getTreeSource() const {
    TVC_TRACE_METHOD();
    // Throwing instead of returning null lets doExpand use the result without a check.
    if (m_pTreeSource == nullptr)
        TVC_THROW("Assertion: m_pTreeSource != 0", bcpException::AssertionCode);
    return m_pTreeSource;
}

vkTreeViewRootItem* vkTreeView::getRootItem() const {
    TVC_TRACE_METHOD();
    return m_pRootItem;
}

void vkTreeView::setReloadable(bool reloadable) {
    TVC_TRACE_METHOD();
    m_reloadable = reloadable;
}

bool vkTreeView::getReloadable() const {
    TVC_TRACE_METHOD();
    return m_reloadable;
}

void vkTreeView::setOpen(QTreeWidgetItem* item, bool open) {
    TVC_TRACE_METHOD();
    if (item == nullptr)
        return;
    // When the state already matches, setExpanded changes nothing and no signal follows, so the
    // handler is called directly; an item that is open but not yet loaded still gets its children
    // this way.
    if (item->isExpanded() != open)
        item->setExpanded(open); // the view reports the change, which loads or unloads
    else
        onOpenedOrClosed(item, open);
}

void vkTreeView::onOpenedOrClosed(QTreeWidgetItem* item, bool open) {
    // The cursor is already back; the error dialog runs under an arrow.
    Guarded([&] {
        vkOverrideCursor wait(Qt::WaitCursor);
        // Items with type 1000 or less open and close without any call to the source.
        if (isTreeViewFrameworkItem(item)) {
            auto* frameworkItem = static_cast<vkTreeViewBaseItem*>(item);
            if (open)
                doExpand(frameworkItem);
            else
                doCollapse(frameworkItem);
        }
    });
}

void vkTreeView::doExpand(vkTreeViewBaseItem* item) {
    TVC_TRACE_METHOD();
    if (item->getLoaded())
        return;
    // A count of zero takes the marker away; the item then shows it again only once it has
    // children.
    if (getTreeSource()->deriveChildrenFrom(item) == 0)
        item->setExpandable(false);
    // Set only after deriveChildrenFrom returns; if it throws, the flag stays false and the next
    // opening asks again.
    item->setLoaded(true);
}

void vkTreeView::doCollapse(vkTreeViewBaseItem* item) {
    TVC_TRACE_METHOD();
    if (!m_reloadable)
        return;
    // Always takes child 0 until none remain; the recursion empties each framework child's subtree
    // before the child itself is removed.
    while (item->childCount() > 0) {
        QTreeWidgetItem* child = item->child(0);
        if (isTreeViewFrameworkItem(child))
            doCollapse(static_cast<vkTreeViewBaseItem*>(child));
        // takeChild detaches the child, and the unique_ptr deletes it at the end of the iteration.
        std::unique_ptr<QTreeWidgetItem> removed(item->takeChild(0));
    }
    item->setLoaded(false);
    item->setExpandable(true);
}

void vkTreeView::clear() {
    TVC_TRACE_METHOD();
    // Cleared before QTreeWidget::clear deletes the old root, so the member never points at a
    // deleted item.
    m_pRootItem = nullptr;
    QTreeWidget::clear();
    createRootItem();
}

void vkTreeView::createRootItem() {
    // Giving the view as parent makes the item a top-level item of the list.
    m_pRootItem = new vkTreeViewRootItem(this); // the list owns its items
    m_pRootItem->setText(0, QStringLiteral("ROOT"));
}
