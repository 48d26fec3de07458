#pragma once

#include "absVolumeInfo.h"
#include "viBRDirectoryViewItem.h"

#include <QPixmap>

// A volume of a file server; opening it lists the directories of its root.
class viBRVolume : public viBRDirectoryViewItem {
public:
    explicit viBRVolume(QTreeWidget* view);
    viBRVolume(QTreeWidget* view, QTreeWidgetItem* parent);
    ~viBRVolume() override;

    void setVolume(const absVolumeInfo& volume);
    absVolumeInfo getVolume() const { return m_volume; }
    QPixmap getVolumePixmap() const;

    void setOpen(bool open) override;

private:
    absVolumeInfo m_volume;
};
