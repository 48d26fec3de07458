/*
 * Builds the local directory tree lazily. Each item keeps its name and parent and derives its path
 * from them. On its first opening it lists the directory, adding a child Directory per
 * subdirectory and, unless limited to directories, an item per file. Readability is checked when
 * the item is made and again at that first opening, and an unreadable directory loses its marker
 * and is closed. data() computes the shown texts and picture instead of storing them.
 */
#include "Directory.h"

#include "DirectoryView.h"
#include "FileItem.h"
#include "tvcTr.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>

namespace {

bool canRead(const QString& path) {
    return QDir(path).isReadable();
}

// Keeps the view from repainting while the rows of one directory go in.
class RepaintPause {
public:
    // Re-enables only what it turned off, so a view that was already paused, or no view at all, is
    // left as found.
    explicit RepaintPause(QTreeWidget* view) : m_view(view), m_wasEnabled(view && view->updatesEnabled()) {
        if (m_wasEnabled)
            m_view->setUpdatesEnabled(false);
    }
    ~RepaintPause() {
        if (m_wasEnabled)
            m_view->setUpdatesEnabled(true);
    }
    RepaintPause(const RepaintPause&) = delete;
    RepaintPause& operator=(const RepaintPause&) = delete;

private:
    QTreeWidget* m_view;
    bool m_wasEnabled;
};

} // namespace

Directory::Directory(QTreeWidget* parent, const QString& name) : QTreeWidgetItem(parent), m_name(name) {
    const auto* view = qobject_cast<const DirectoryView*>(parent);
    // Only a DirectoryView can limit a top-level item to directories; in any other tree files are
    // listed too. m_pix stays null, so a top-level item has no picture until it is opened or
    // closed.
    m_showDirsOnly = view != nullptr && view->showDirsOnly();
    m_readable = canRead(absolutePath());
    // Every directory shows an open marker until an opening proves it unreadable.
    setChildIndicatorPolicy(ShowIndicator);
}

Directory::Directory(Directory* parent, const QString& name) : QTreeWidgetItem(parent), m_name(name), m_parent(parent) {
    m_readable = canRead(absolutePath());
    m_pix = m_readable ? DirectoryView::folderClosed() : DirectoryView::folderLocked();
    // Below the top level, files are never listed, whatever the view asks.
    m_showDirsOnly = true;
    setChildIndicatorPolicy(ShowIndicator);
}

QString Directory::absolutePath() const {
    if (m_parent == nullptr)
        return m_name;
    // Example: top-level "/" with child "home" gives "/" + "home" + "/" = "/home/", and its child
    // "user" gives "/home/user/".
    return m_parent->absolutePath() + m_name + QLatin1Char('/');
}

void Directory::setOpen(bool open) {
    setItemPixmap(open ? DirectoryView::folderOpen() : DirectoryView::folderClosed());
    // The entries are read only once. Closing keeps the children, and a later opening just shows
    // them again.
    if (open && !m_read) {
        if (!canRead(absolutePath())) {
            markUnreadable();
            return;
        }
        readEntries();
    }
    // When the user opened the item the view is already expanded; its signal comes back here once, harmlessly.
    if (isExpanded() != open)
        setExpanded(open);
}

void Directory::markUnreadable() {
    m_readable = false;
    setChildIndicatorPolicy(DontShowIndicator);
    if (isExpanded())
        setExpanded(false); // the user's click already expanded it
    emitDataChanged();
}

void Directory::readEntries() {
    // Set before listing, so an empty or failed listing is not retried.
    m_read = true;
    RepaintPause pause(treeWidget());
    const QFileInfoList entries =
        QDir(absolutePath()).entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // The filter does not leave out "." and "..", so they are skipped here.
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (entry.isDir()) {
            new Directory(this, name); // owned by this item
        } else if (!m_showDirsOnly) {
            auto* file = new FileItem(this, name, entry.isSymLink() ? tvcTr("Symbolic Link") : tvcTr("File"));
            file->setItemPixmap(DirectoryView::fileNormal());
        }
    }
}

void Directory::setItemPixmap(const QPixmap* pixmap) {
    m_pix = pixmap;
    emitDataChanged(); // the view measures and repaints the row again
}

// Column 0 shows the name and picture, and every other column shows the kind text. Other roles
// fall back to the base item.
QVariant Directory::data(int column, int role) const {
    if (role == Qt::DisplayRole) {
        if (column == 0)
            return m_name;
        return m_readable ? tvcTr("Directory") : tvcTr("Unreadable Directory");
    }
    if (role == Qt::DecorationRole)
        return column == 0 && m_pix != nullptr ? QVariant::fromValue(*m_pix) : QVariant();
    return QTreeWidgetItem::data(column, role);
}
