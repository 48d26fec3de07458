/*
 * Provides one trustee row. The row keeps its own copy of the entry and computes the name text
 * from it on demand instead of storing it. Each rights column shows one of four shared icons,
 * chosen by whether the right is enabled and whether it is held. A constructor inserts the row
 * into the view and then calls init, which loads the entry, takes the view's volume-path setting,
 * tells the view about the new name and sorts the view again. A click reaches toggleColumn, which
 * goes through checkFlag to change the entry and repaint the cell, then signals the view.
 */
#include "vkTrusteeListViewItem.h"

#include "vkTrusteeListView.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int CellSize = 12;

// A 12 x 12 check box in a sunken grey and black frame: white inside when the
// right may be changed, light grey when not; a black mark when it is held.
QPixmap cellPicture(bool enabled, bool checked) {
    // The fill becomes the inside colour, and the frame lines are drawn over its edges.
    QPixmap picture(CellSize, CellSize);
    picture.fill(enabled ? Qt::white : QColor(212, 208, 200));
    QPainter painter(&picture);
    // A grey and black outer frame on the top and left, with a light grey frame on the bottom and
    // right, makes the box look sunken.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, 0, CellSize - 1, 0);
    painter.drawLine(0, 0, 0, CellSize - 1);
    painter.setPen(Qt::black);
    painter.drawLine(1, 1, CellSize - 2, 1);
    painter.drawLine(1, 1, 1, CellSize - 2);
    painter.setPen(QColor(212, 208, 200));
    painter.drawLine(1, CellSize - 1, CellSize - 1, CellSize - 1);
    painter.drawLine(CellSize - 1, 1, CellSize - 1, CellSize - 1);
    if (checked) {
        painter.setPen(QPen(Qt::black, 1));
        // The tick runs from (3,5) down to (5,7) and up to (9,3). It is drawn twice, one pixel
        // apart, to make it two pixels thick.
        for (int dy = 0; dy < 2; ++dy) {
            painter.drawLine(3, 5 + dy, 5, 7 + dy);
            painter.drawLine(5, 7 + dy, 9, 3 + dy);
        }
    }
    return picture;
}

const QIcon& cellIcon(bool enabled, bool checked) {
    // These four icons are built on the first call and shared by every row, indexed as
    // [enabled][checked].
    static const QIcon icons[2][2] = {{QIcon(cellPicture(false, false)), QIcon(cellPicture(false, true))},
                                      {QIcon(cellPicture(true, false)), QIcon(cellPicture(true, true))}};
    return icons[enabled ? 1 : 0][checked ? 1 : 0];
}

} // namespace

vkTrusteeListViewItem::vkTrusteeListViewItem(vkTrusteeListView* aParent, const absTrusteeEntry& anEntry)
    : QTreeWidgetItem(), m_parentView(aParent) {
    // At the top of the view, where an item built without a predecessor goes.
    aParent->insertTopLevelItem(0, this);
    init(anEntry);
}

vkTrusteeListViewItem::vkTrusteeListViewItem(vkTrusteeListView* aParent, vkTrusteeListViewItem* anAfter,
                                             const absTrusteeEntry& anEntry)
    : QTreeWidgetItem(), m_parentView(aParent) {
    // A null anAfter, or one not in the view, gives index -1 and so position 0. If anAfter is at
    // index 2, the new row goes to index 3.
    const int after = anAfter != nullptr ? aParent->indexOfTopLevelItem(anAfter) : -1;
    aParent->insertTopLevelItem(after + 1, this);
    init(anEntry);
}

vkTrusteeListViewItem::~vkTrusteeListViewItem() = default;

void vkTrusteeListViewItem::init(const absTrusteeEntry& anEntry) {
    // The volume path stays off while the entry is loaded, and the row then takes the view's
    // setting as it is now.
    m_ShowVolumePath = false;
    setTrusteeEntry(anEntry);
    m_ShowVolumePath = parentView()->getShowVolumePath();
    // The name is computed from the entry, so the view learns it only now.
    emitDataChanged();
    vkTrusteeListView* view = parentView();
    // With sorting on, each inserted row is moved into name order at once. With sorting off, it
    // stays where it was inserted.
    if (view->isSortingEnabled())
        view->sortItems(view->sortColumn(), view->header()->sortIndicatorOrder());
}

void vkTrusteeListViewItem::setTrusteeEntry(const absTrusteeEntry& anEntry) {
    m_Entry = anEntry;
    // Flag n is painted in column n + 1.
    for (int flag = 0; flag < absTrusteeEntry::FlagCount; ++flag)
        setCellPixmap(flagToColumn(flag), m_Entry.isFlagEnabled(flag), m_Entry.isFlagChecked(flag));
}

bool vkTrusteeListViewItem::checkFlag(int aFlag, bool aChecked) {
    // When the entry refuses the change, the cell keeps its old picture and false is returned.
    if (!m_Entry.checkFlag(aFlag, aChecked))
        return false;
    setCellPixmap(flagToColumn(aFlag), m_Entry.isFlagEnabled(aFlag), m_Entry.isFlagChecked(aFlag));
    return true;
}

bool vkTrusteeListViewItem::enableFlag(int aFlag, bool anEnabled) {
    if (!m_Entry.enableFlag(aFlag, anEnabled))
        return false;
    setCellPixmap(flagToColumn(aFlag), m_Entry.isFlagEnabled(aFlag), m_Entry.isFlagChecked(aFlag));
    return true;
}

bool vkTrusteeListViewItem::toggleColumn(int aColumn) {
    // The name column 0 and negative columns never toggle.
    if (aColumn <= 0)
        return false;
    const int flag = columnToFlag(aColumn);
    // A disabled right ignores the click, and no signal is sent.
    if (!m_Entry.isFlagEnabled(flag))
        return false;
    if (!checkFlag(flag, !m_Entry.isFlagChecked(flag)))
        return false;
    // Example: a click on column 3 flips flag 2, under the heading "W", and the view emits
    // trusteeEntryChanged once.
    parentView()->notifyTrusteeEntryChanged();
    return true;
}

// Column 1 gives flag 0 and column 8 gives flag 7. Column 0 passes the check and gives -1, which
// is why toggleColumn filters it out first.
int vkTrusteeListViewItem::columnToFlag(int aColumn) const {
    // The expression's text is the assertion's description, spacing included.
    // clang-format off
    TVC_ASSERT((0 <= aColumn)&&(aColumn <= 8));
    // clang-format on
    return aColumn - 1;
}

void vkTrusteeListViewItem::setCellPixmap(int aColumn, bool anEnabled, bool aChecked) {
    // Only a shared icon is set, so no picture is copied for each row.
    setIcon(aColumn, cellIcon(anEnabled, aChecked));
}

vkTrusteeListView* vkTrusteeListViewItem::parentView() const {
    // m_parentView is set only in the constructors.
    TVC_ASSERT(this->m_parentView != 0);
    return m_parentView;
}

QString vkTrusteeListViewItem::text(int aColumn) const {
    // Rights columns return a null string, and data turns it into an empty QVariant, so those
    // cells show only their icon.
    if (aColumn >= 1)
        return QString();
    QString name = QString::fromUtf8(m_Entry.getUserName().c_str());
    // Example: user "admin" with volume path "SYS:data" shows as "admin - [SYS:data]".
    if (m_ShowVolumePath && !m_Entry.getVolumePath().empty())
        name += QStringLiteral(" - [") + QString::fromUtf8(m_Entry.getVolumePath().c_str()) + QStringLiteral("]");
    return name;
}

QVariant vkTrusteeListViewItem::data(int aColumn, int aRole) const {
    // Display and edit text come from text() because the name is never stored in the item's own
    // data.
    if (aRole == Qt::DisplayRole || aRole == Qt::EditRole) {
        const QString shown = text(aColumn);
        return shown.isNull() ? QVariant() : QVariant(shown);
    }
    // Other roles, such as the cell icons, come from the base item's storage.
    return QTreeWidgetItem::data(aColumn, aRole);
}

bool vkTrusteeListViewItem::operator<(const QTreeWidgetItem& other) const {
    // A row not yet in a view compares by column 0.
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    const auto* trustee = dynamic_cast<const vkTrusteeListViewItem*>(&other);
    // Another trustee row supplies its computed text, while a plain item supplies its stored text.
    const QString otherText = trustee != nullptr ? trustee->text(column) : other.text(column);
    // Ignoring letter case puts "admin" before "Backup".
    return QString::compare(text(column), otherText, Qt::CaseInsensitive) < 0;
}
