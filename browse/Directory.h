#pragma once

#include <QTreeWidgetItem>

class QPixmap;

// One local directory of a DirectoryView. Its entries are read the first time
// it is opened, never before and never again.
class Directory : public QTreeWidgetItem {
public:
    // A top-level directory; name is its full path, "/" for the root.
    Directory(QTreeWidget* parent, const QString& name);
    // A directory below another; name is a plain file name. Lists subdirectories only.
    Directory(Directory* parent, const QString& name);

    // The path with a trailing slash below the top level: /home/ for home under "/".
    QString absolutePath() const;
    bool isReadable() const { return m_readable; }

    // Opening reads the directory once; an unreadable one stays closed and loses its open marker.
    void setOpen(bool open);
    void setItemPixmap(const QPixmap* pixmap);

    QVariant data(int column, int role) const override;

private:
    void readEntries();
    void markUnreadable();

    QString m_name;
    Directory* m_parent = nullptr;
    bool m_readable = false;
    bool m_showDirsOnly = false;
    const QPixmap* m_pix = nullptr; // one of the shared pictures
    bool m_read = false;            // the entries have been read
};
