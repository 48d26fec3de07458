/*
 * Volume rows: setVolume shows the volume's name with the view's volume icon, and setOpen opens or
 * closes the row, then hands it to the directory view to be filled.
 */
#include "viBRVolume.h"

#include "BRDirectoryView.h"
#include "tvcConventions.h"

viBRVolume::viBRVolume(QTreeWidget* view) : viBRDirectoryViewItem(view) {
    TVC_TRACE_METHOD();
    setItemType(VolumeItem);
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

viBRVolume::viBRVolume(QTreeWidget* view, QTreeWidgetItem* parent) : viBRDirectoryViewItem(view, parent) {
    TVC_TRACE_METHOD();
    setItemType(VolumeItem);
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

viBRVolume::~viBRVolume() {
    TVC_TRACE_METHOD();
}

void viBRVolume::setVolume(const absVolumeInfo& volume) {
    TVC_TRACE_METHOD();
    m_volume = volume;
    setText(0, QString::fromUtf8(volume.getName().c_str()));
    setIcon(0, getVolumePixmap());
}

QPixmap viBRVolume::getVolumePixmap() const {
    BRDirectoryView* view = getDirectoryView();
    // Without a directory view the volume shows an empty pixmap instead of an icon.
    return view != nullptr ? *view->getVolumePixmap() : QPixmap();
}

void viBRVolume::setOpen(bool open) {
    TVC_TRACE_METHOD();
    applyOpen(open);
    CTrace::Debug("viBRVolume::setOpen(%d)", open ? 1 : 0);
    // The view is called on closing as well as on opening.
    if (BRDirectoryView* view = getDirectoryView())
        view->expandDirectoryItem(this);
}
