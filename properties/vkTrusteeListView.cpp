/*
 * Shows trustees as a flat, sorted list with one row per trustee. Adding entries creates
 * vkTrusteeListViewItem rows. Each row inserts itself and keeps its own copy of the entry. Clicks
 * go through onClicked to the row's toggleColumn, which calls notifyTrusteeEntryChanged back to
 * emit trusteeEntryChanged. The eight rights columns stay at a fixed 14 pixels, and the name
 * column takes what is left. The widths are set again in the constructor, in setGeometry and on
 * every resize.
 */
#include "vkTrusteeListView.h"

#include "tvcTr.h"
#include "vkTrusteeListViewItem.h"
#include "vkWholeNameToolTip.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

vkTrusteeListView::vkTrusteeListView(QWidget* parent, const char* name, Qt::WindowFlags f) : QTreeWidget(parent) {
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    // Window flags are applied only when the caller passes some.
    if (f != Qt::WindowFlags())
        setWindowFlags(f);
    setColumnCount(ColumnCount);
    setHeaderLabels({tvcTr("Name"), QStringLiteral("S"), QStringLiteral("R"), QStringLiteral("W"), QStringLiteral("E"),
                     QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("A")});
    // The owning form shows its own headings above the rights columns.
    setHeaderHidden(true);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // A minimum of 1 keeps Qt from widening the 14-pixel rights sections or a narrow name section.
    header()->setMinimumSectionSize(1);
    setRootIsDecorated(false);
    // With no root decoration and no indentation, the name starts at the left edge.
    setIndentation(0);
    setAllColumnsShowFocus(true);
    // The bar is always shown, so nameColumnWidth can always subtract its width whether or not the
    // rows overflow.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // This matches the 12 by 12 cell pictures of the rows.
    setIconSize(QSize(12, 12));
    // Sorting is ascending by name. The rows' operator< makes it ignore letter case.
    sortByColumn(0, Qt::AscendingOrder);
    setSortingEnabled(true);
    // Before the first layout width() is provisional, and resizeEvent and setGeometry correct the
    // widths later.
    applyColumnWidths(width());
    vkWholeNameToolTip(*this);
    connect(this, &QTreeWidget::itemClicked, this, &vkTrusteeListView::onClicked);
}

vkTrusteeListView::~vkTrusteeListView() = default;

void vkTrusteeListView::setTrusteeEntries(const std::list<absTrusteeEntry>& anEntries) {
    // QTreeWidget::clear deletes the existing row items.
    clear();
    addTrusteeEntries(anEntries);
}

int vkTrusteeListView::addTrusteeEntries(const std::list<absTrusteeEntry>& anEntries) {
    for (const absTrusteeEntry& entry : anEntries)
        addTrusteeEntry(entry);
    // This counts every row in the view, including rows that were there before this call.
    return topLevelItemCount();
}

int vkTrusteeListView::addTrusteeEntry(const absTrusteeEntry& anEntry) {
    // Owned by the view from here on.
    new vkTrusteeListViewItem(this, anEntry);
    return topLevelItemCount();
}

std::list<absTrusteeEntry> vkTrusteeListView::getTrusteeEntries() const {
    std::list<absTrusteeEntry> entries;
    // Only rows of the trustee item type are copied, in the order they are shown now.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (const auto* item = dynamic_cast<const vkTrusteeListViewItem*>(topLevelItem(i)))
            entries.push_back(item->getTrusteeEntry());
    return entries;
}

void vkTrusteeListView::notifyTrusteeEntryChanged() {
    emit trusteeEntryChanged();
}

int vkTrusteeListView::nameColumnWidth(int aViewWidth, int aScrollBarWidth) {
    // Example: a 300-pixel view with a 17-pixel bar gives 300 - 17 - 5 - 14 * 8 = 166.
    return aViewWidth - aScrollBarWidth - 5 - RightsColumnWidth * (ColumnCount - 1);
}

// QWidget::setGeometry is not virtual, so only calls made through this type reach this version.
void vkTrusteeListView::setGeometry(const QRect& aRect) {
    QTreeWidget::setGeometry(aRect);
    setHeaderHidden(true);
    applyColumnWidths(aRect.width());
}

void vkTrusteeListView::onClicked(QTreeWidgetItem* anItem, int aColumn) {
    // Column 0 and disabled rights come back false from toggleColumn, so they change nothing.
    if (auto* item = dynamic_cast<vkTrusteeListViewItem*>(anItem))
        item->toggleColumn(aColumn);
}

void vkTrusteeListView::resizeEvent(QResizeEvent* event) {
    // The event carries the viewport's size; the rule is the view's own width.
    setColumnWidth(0, nameColumnWidth(width(), scrollBarWidth()));
    QTreeWidget::resizeEvent(event);
    // The viewport is repainted so the new column widths show at once.
    viewport()->update();
}

void vkTrusteeListView::applyColumnWidths(int aViewWidth) {
    for (int column = 0; column < ColumnCount; ++column) {
        // Every section is fixed at the rights width first, then column 0 gets the remaining
        // width.
        header()->setSectionResizeMode(column, QHeaderView::Fixed);
        setColumnWidth(column, RightsColumnWidth);
    }
    setColumnWidth(0, nameColumnWidth(aViewWidth, scrollBarWidth()));
}

int vkTrusteeListView::scrollBarWidth() const {
    // The bar is always shown, but before the first layout its width is not settled yet.
    const int shown = verticalScrollBar()->sizeHint().width();
    // A width of 0 or less falls back to the style's standard scroll bar extent.
    return shown > 0 ? shown : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}
