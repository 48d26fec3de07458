#pragma once

#include "tvcNameComboBox.h"

class frmMountImpl;
class MapListBoxItem;
class QFocusEvent;

// The map-name field of the map dialog: an editable combo box that, each time
// it gets the focus, offers the drive letters from the first network drive up
// to "Z" (grey with the mapped directory when a mapping takes one) and, above
// them, the other mappings of the workstation.
class MapComboBox : public tvcNameComboBox {
    Q_OBJECT
public:
    explicit MapComboBox(QWidget* parent = nullptr, const char* name = nullptr);
    ~MapComboBox() override;

    void setMountDialog(frmMountImpl* dialog) { m_pMountDialog = dialog; }
    frmMountImpl* getMountDialog() const { return m_pMountDialog; }
    // How many entries the last refill put into the list.
    int getItemCount() const { return m_ItemCount; }
    // The entry at the index when it is one of the refill's; null otherwise.
    MapListBoxItem* mapItem(int index) const;

    // Rebuilds the list from the mappings and the dialog's local location.
    void fillMapNames();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    frmMountImpl* m_pMountDialog = nullptr; // not owned
    int m_ItemCount = 0;
};
