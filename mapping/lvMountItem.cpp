/*
 * Builds a disconnect-dialog row that keeps a copy of one mapping and shows its directory and
 * local path, leaving column 0 for the icon.
 */
#include "lvMountItem.h"

#include <QString>

lvMountItem::lvMountItem(QTreeWidget* view, const absMntEntry& entry) : QTreeWidgetItem(view) {
    setMntEntry(entry);
}

lvMountItem::~lvMountItem() = default;

void lvMountItem::setMntEntry(const absMntEntry& entry) {
    m_entry = entry;
    setText(1, QString::fromStdString(entry.getDirPath()));
    setText(2, QString::fromStdString(entry.getLocalPath()));
}
