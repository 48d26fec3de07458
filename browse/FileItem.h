#pragma once

#include <QTreeWidgetItem>

class QPixmap;

// A file or symbolic link listed in a DirectoryView; a leaf.
class FileItem : public QTreeWidgetItem {
public:
    FileItem(QTreeWidgetItem* parent, const QString& name, const QString& kind);

    void setItemPixmap(const QPixmap* pixmap);

    QVariant data(int column, int role) const override;

private:
    const QPixmap* m_pix = nullptr; // one of the shared pictures
};
