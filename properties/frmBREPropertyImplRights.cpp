// The rights page of the property dialog: the entry's trustees, adding them
// from the directory tree, removing them, and the user's effective rights.
#include "frmBREPropertyImpl.h"

#include "absQDSObject.h"
#include "guiTEPropertyEngine.h"
#include "krnTEPropertyEngine.h"
#include "ui_frmBREProperty.h"
#include "vkSetButtonEnabled.h"
#include "vkTrusteeListViewItem.h"

namespace {

// The effective-rights labels in the order they are set, with the bit that enables each.
struct RightLabel {
    tvcTextLabel* Ui::frmBREProperty::*label;
    std::uint16_t bit;
};
const RightLabel kRightLabels[] = {
    {&Ui::frmBREProperty::TextLabel_ER_Read_Rights, absRights::Read},
    {&Ui::frmBREProperty::TextLabel_ER_Write_Rights, absRights::Write},
    {&Ui::frmBREProperty::TextLabel_ER_Erase_Rights, absRights::Erase},
    {&Ui::frmBREProperty::TextLabel_ER_Create_Rights, absRights::Create},
    {&Ui::frmBREProperty::TextLabel_ER_Modify_Rights, absRights::Modify},
    {&Ui::frmBREProperty::TextLabel_ER_FileScan_Rights, absRights::FileScan},
    {&Ui::frmBREProperty::TextLabel_ER_AccessControl_Rights, absRights::AccessControl},
    {&Ui::frmBREProperty::TextLabel_ER_Supervisor_Rights, absRights::Supervisor},
};

// The classes of directory objects that can be made trustees.
bool canBeTrustee(const std::string& baseClass) {
    return baseClass == "User" || baseClass == "Group" || baseClass == "Organizational Unit" ||
           baseClass == "Organization";
}

} // namespace

void frmBREPropertyImpl::reinitTrustees() {
    TVC_TRACE_METHOD();
    guardedEntryRead([this] { ui->TrusteeListView->setTrusteeEntries(engine()->getLocalTrustees()); });
}

void frmBREPropertyImpl::reinitEffectiveRights() {
    TVC_TRACE_METHOD();
    Guarded([this] { setEffectiveRights(engine()->getEffectiveRights()); });
}

void frmBREPropertyImpl::setEffectiveRights(const absRights& aRights) {
    TVC_TRACE_METHOD();
    m_EffectiveRights = aRights;
    for (const RightLabel& right : kRightLabels)
        (ui.get()->*right.label)->setEnabled(aRights.getFlag(right.bit));
}

void frmBREPropertyImpl::onPushButton_Add_Clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        krnTEPropertyEngine* krn = engine();
        const absQDSObject selected = ui->BDAPTreeView->getSelectedQDSObject();
        if (selected.getName().empty())
            return;
        absTrusteeEntry entry;
        entry.enableFlag(absTrusteeEntry::Supervisor, krn->hasSupervisorRight());
        entry.checkFlag(absTrusteeEntry::Read, true);
        entry.checkFlag(absTrusteeEntry::FileScan, true);
        entry.setUserName(selected.getCommonName());
        // The ID of the selected object itself: objects of the same common
        // name in other containers are other principals.
        const int objectID = krn->getIDbyName(selected.getName());
        CTrace::Debug("[ADD CLICKEDE on NAME : %s] selob.getCommonName()", selected.getCommonName().c_str());
        CTrace::Debug("[ADD CLICKEDE on ID   : %i] selob.getCommonName()", objectID);
        entry.setObjectID(static_cast<std::uint32_t>(objectID));
        for (const absTrusteeEntry& existing : ui->TrusteeListView->getTrusteeEntries()) {
            const bool sameObject = existing.getObjectID() != 0 ? existing.getObjectID() == entry.getObjectID()
                                                                : existing.getUserName() == entry.getUserName();
            if (sameObject)
                return;
        }
        ui->TrusteeListView->addTrusteeEntry(entry);
    });
}

void frmBREPropertyImpl::onPushButton_Remove_Clicked() {
    TVC_TRACE_METHOD();
    // Deleting an item takes it out of the selection; collect first.
    const QList<QTreeWidgetItem*> selected = ui->TrusteeListView->selectedItems();
    for (QTreeWidgetItem* item : selected) {
        delete item;
        setTrusteesChanged(true);
    }
}

void frmBREPropertyImpl::onTrusteesChanged() {
    setTrusteesChanged(true);
}

void frmBREPropertyImpl::onTrusteeListView_selectionChanged() {
    // Asks the server; a failure must not escape into the event loop.
    Guarded([this] {
        const bool anySelected = !ui->TrusteeListView->selectedItems().isEmpty();
        // Remove greys itself once its rows are gone: the focus stays with the list, where the
        // next trustee is chosen, not on to Inherited Rights beside it.
        vkSetButtonEnabled(*ui->PushButton_Remove, anySelected && engine()->hasAccessControlRight(),
                           *ui->TrusteeListView);
    });
}

void frmBREPropertyImpl::onBDAPTreeView_selectionChanged() {
    Guarded([this] {
        if (!engine()->hasAccessControlRight()) {
            ui->PushButton_Add->setEnabled(false);
            return;
        }
        ui->PushButton_Add->setEnabled(canBeTrustee(ui->BDAPTreeView->getSelectedQDSObject().getBaseClass()));
    });
}

void frmBREPropertyImpl::onPushButton_RightsFilters_Clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] { getguiTEPropertyEngine()->showRightsFiltersForm(); });
}

void frmBREPropertyImpl::onPushButton_SpaceRestrictions_Clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] { getguiTEPropertyEngine()->showSpaceRestrictionsForm(); });
}
