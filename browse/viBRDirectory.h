#pragma once

#include "absBRServer.h"
#include "absFileSystemEntry.h"
#include "absVolumeInfo.h"
#include "tvcConventions.h"
#include "viBRDirectoryViewItem.h"

#include <QPixmap>
#include <QString>

// A directory on a volume; opening it lists its subdirectories.
class viBRDirectory : public viBRDirectoryViewItem {
public:
    TVC_EXCEPTION;

    explicit viBRDirectory(QTreeWidget* view);
    viBRDirectory(QTreeWidget* view, QTreeWidgetItem* parent);
    ~viBRDirectory() override;

    // Only directory records are taken (the -777 assertion otherwise, leaving the item as it was).
    void setEntry(const absFileSystemEntry& entry);
    absFileSystemEntry getEntry() const { return m_entry; }

    // The directory names from below the volume down to this one, each followed by "/": public/doc/.
    QString getPath() const;
    // The records of the volume and the server the directory lies on.
    absVolumeInfo getVolume() const;
    absBRServer getServer() const;

    QPixmap getClosedFolderPixmap() const;
    QPixmap getOpenFolderPixmap() const;
    QPixmap getLockedFolderPixmap() const;
    QPixmap getFilePixmap() const;

    void setOpen(bool open) override;

private:
    // The first item of that kind from this one upwards; "Unexpected exception" when there is none.
    const viBRDirectoryViewItem* ancestorOfType(int type) const;

    absFileSystemEntry m_entry;
};
