/*
 * Directory rows of a server volume. setEntry shows the name with a closed-folder icon, and
 * setOpen swaps the icon and hands the item to the directory view to be filled. getPath, getVolume
 * and getServer walk up the parent chain to the directory, volume and server rows above. Icons
 * come from the directory view and are empty pixmaps when the item lives in another kind of tree.
 */
#include "viBRDirectory.h"

#include "BRDirectoryView.h"
#include "tvcTr.h"
#include "viBRServer.h"
#include "viBRVolume.h"

viBRDirectory::viBRDirectory(QTreeWidget* view) : viBRDirectoryViewItem(view) {
    TVC_TRACE_METHOD();
    setItemType(DirectoryItem);
    // The expand marker shows before any child exists, so the user can open a directory whose
    // contents are not yet loaded.
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

viBRDirectory::viBRDirectory(QTreeWidget* view, QTreeWidgetItem* parent) : viBRDirectoryViewItem(view, parent) {
    TVC_TRACE_METHOD();
    setItemType(DirectoryItem);
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

viBRDirectory::~viBRDirectory() {
    TVC_TRACE_METHOD();
}

void viBRDirectory::setEntry(const absFileSystemEntry& entry) {
    TVC_TRACE_METHOD();
    TVC_ASSERT(entry.isDirectory() == true);
    m_entry = entry;
    CTrace::Debug("ListView Text:");
    setText(0, QString::fromUtf8(entry.getName().c_str()));
    setIcon(0, getClosedFolderPixmap());
}

QString viBRDirectory::getPath() const {
    TVC_TRACE_METHOD();
    QString path;
    // Climbs while items are directories, prepending each name: starting at doc under public, the
    // result is "doc/", then "public/doc/"; the volume row above ends the loop.
    for (const QTreeWidgetItem* item = this; item != nullptr; item = item->parent()) {
        const auto* directory = dynamic_cast<const viBRDirectory*>(item);
        if (directory == nullptr)
            break;
        path.prepend(QString::fromUtf8(directory->m_entry.getName().c_str()) + "/");
    }
    return path;
}

const viBRDirectoryViewItem* viBRDirectory::ancestorOfType(int type) const {
    // The search starts with this item itself, so asking for DirectoryItem returns this very row.
    for (const QTreeWidgetItem* item = this; item != nullptr; item = item->parent()) {
        const auto* viewItem = dynamic_cast<const viBRDirectoryViewItem*>(item);
        if (viewItem != nullptr && viewItem->getItemType() == type)
            return viewItem;
    }
    TVC_THROW(tvcTrUtf8("Unexpected exception"), 0);
}

absVolumeInfo viBRDirectory::getVolume() const {
    TVC_TRACE_METHOD();
    // ancestorOfType never hands back null here; it throws when no volume row lies above.
    return static_cast<const viBRVolume*>(ancestorOfType(VolumeItem))->getVolume();
}

absBRServer viBRDirectory::getServer() const {
    TVC_TRACE_METHOD();
    return static_cast<const viBRServer*>(ancestorOfType(ServerItem))->getServer();
}

QPixmap viBRDirectory::getClosedFolderPixmap() const {
    BRDirectoryView* view = getDirectoryView();
    return view != nullptr ? *view->getClosedFolderPixmap() : QPixmap();
}

QPixmap viBRDirectory::getOpenFolderPixmap() const {
    BRDirectoryView* view = getDirectoryView();
    return view != nullptr ? *view->getOpenFolderPixmap() : QPixmap();
}

QPixmap viBRDirectory::getLockedFolderPixmap() const {
    BRDirectoryView* view = getDirectoryView();
    return view != nullptr ? *view->getLockedFolderPixmap() : QPixmap();
}

QPixmap viBRDirectory::getFilePixmap() const {
    BRDirectoryView* view = getDirectoryView();
    return view != nullptr ? *view->getFilePixmap() : QPixmap();
}

void viBRDirectory::setOpen(bool open) {
    TVC_TRACE_METHOD();
    applyOpen(open);
    CTrace::Debug("viBRDirectory::setOpen(%d)", open ? 1 : 0);
    // The icon follows the requested state even without a directory view; in that case applyOpen
    // still opens or closes the row but nothing is loaded.
    setIcon(0, open ? getOpenFolderPixmap() : getClosedFolderPixmap());
    if (BRDirectoryView* view = getDirectoryView())
        view->expandDirectoryItem(this);
}
