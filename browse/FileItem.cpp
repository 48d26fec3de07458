/*
 * Tree row for a file that keeps a pixmap pointer it does not own and serves it as the column-0
 * decoration, leaving every other role to the base item.
 */
#include "FileItem.h"

#include <QPixmap>

FileItem::FileItem(QTreeWidgetItem* parent, const QString& name, const QString& kind) : QTreeWidgetItem(parent) {
    setText(0, name);
    setText(1, kind);
}

// Only the pointer is stored, so the pixmap must outlive the item; null removes the icon.
void FileItem::setItemPixmap(const QPixmap* pixmap) {
    m_pix = pixmap;
    emitDataChanged(); // the view measures and repaints the row again
}

QVariant FileItem::data(int column, int role) const {
    if (role == Qt::DecorationRole)
        return column == 0 && m_pix != nullptr ? QVariant::fromValue(*m_pix) : QVariant();
    return QTreeWidgetItem::data(column, role);
}
