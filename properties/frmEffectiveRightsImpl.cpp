/*
 * A read-only window for one trustee entry: setTrusteeEntry keeps a copy of the entry and sets the
 * eight check boxes from its flags, along with the trustee and path labels. getTrusteeEntry copies
 * the box states back into that stored copy and returns it. Close only closes the window.
 */
#include "frmEffectiveRightsImpl.h"

#include "tvcConventions.h"
#include "tvcNetworkPictures.h"
#include "ui_EffectiveRightsForm.h"

// The fixed size is taken from the size the generated form gives the widget, so the window cannot
// be resized.
frmEffectiveRightsImpl::frmEffectiveRightsImpl(guiTEPropertyEngine* anEngine)
    : EffectiveRightsForm(nullptr, nullptr, false, {}), guiTEPropertyEngineHolder(anEngine) {
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    setFixedSize(size());
}

frmEffectiveRightsImpl::~frmEffectiveRightsImpl() {
    TVC_TRACE_METHOD();
}

// The array is rebuilt on every call and indexed directly, so aFlag must lie in 0 to FlagCount -
// 1. Its order has to follow the trustee flag numbering, because setTrusteeEntry and
// getTrusteeEntry both loop over the flag numbers and take the box found here.
QCheckBox* frmEffectiveRightsImpl::box(int aFlag) const {
    QCheckBox* const boxes[absTrusteeEntry::FlagCount] = {
        ui->checkBox_Supervisor, ui->checkBox_Read,   ui->checkBox_Write,    ui->checkBox_Erase,
        ui->checkBox_Create,     ui->checkBox_Modify, ui->checkBox_FileScan, ui->checkBox_AccessControl};
    return boxes[aFlag];
}

// Fills every box from the stored copy, not from anEntry, so the boxes and m_TrusteeEntry agree
// after the call.
void frmEffectiveRightsImpl::setTrusteeEntry(const absTrusteeEntry& anEntry) {
    m_TrusteeEntry = anEntry;
    for (int flag = 0; flag < absTrusteeEntry::FlagCount; ++flag)
        box(flag)->setChecked(m_TrusteeEntry.isFlagChecked(flag));
    setTrusteeName(m_TrusteeEntry.getUserName());
    setPathName(m_TrusteeEntry.getVolumePath());
}

// Not const: each box state is written into m_TrusteeEntry before the copy is returned, so the
// stored entry follows the boxes as well.
absTrusteeEntry frmEffectiveRightsImpl::getTrusteeEntry() {
    for (int flag = 0; flag < absTrusteeEntry::FlagCount; ++flag)
        m_TrusteeEntry.checkFlag(flag, box(flag)->isChecked());
    return m_TrusteeEntry;
}

void frmEffectiveRightsImpl::setTrusteeName(const std::string& aName) {
    ui->textLabel_TrusteeName->setText(QString::fromStdString(aName));
}

void frmEffectiveRightsImpl::setPathName(const std::string& aPath) {
    ui->textLabel_PathName->setText(QString::fromStdString(aPath));
}

void frmEffectiveRightsImpl::PushButton_Close_clicked() {
    TVC_TRACE_METHOD();
    close();
}
