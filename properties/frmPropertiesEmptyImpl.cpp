/*
 * A small dialog for when there are no properties to show. setEntryMode and setVolumeMode each set
 * the caption, the information line, the path caption and the value text together. OK closes the
 * dialog.
 */
#include "frmPropertiesEmptyImpl.h"

#include "tvcConventions.h"
#include "tvcNetworkPictures.h"
#include "tvcTr.h"
#include "ui_frm_Properties_Empty.h"

// The size is fixed at the designed size before the logo is set.
frmPropertiesEmptyImpl::frmPropertiesEmptyImpl() : frm_Properties_Empty(nullptr, nullptr, false, {}) {
    TVC_TRACE_METHOD();
    setFixedSize(size());
    ui->PixmapLabel_LogoBox_VStat->setPixmap(tvcNetworkPictures::logo());
}

frmPropertiesEmptyImpl::~frmPropertiesEmptyImpl() {
    TVC_TRACE_METHOD();
}

// Every text this dialog shows is set here, so calling setVolumeMode afterwards replaces all of
// them and none are left over from this mode.
void frmPropertiesEmptyImpl::setEntryMode(const std::string& aName) {
    setWindowTitle(tvcTr("Entry Properties"));
    setInformationText(tvcTrUtf8("Information about entry"));
    setPathText(tvcTrUtf8("Entry Name:"));
    setValue(aName);
}

void frmPropertiesEmptyImpl::setVolumeMode(const std::string& aName) {
    setWindowTitle(tvcTr("Volume Properties"));
    setInformationText(tvcTrUtf8("Information about volume"));
    setPathText(tvcTrUtf8("Volume Name:"));
    setValue(aName);
}

void frmPropertiesEmptyImpl::setInformationText(const std::string& aText) {
    ui->TextLabel_Information->setText(QString::fromStdString(aText));
}

void frmPropertiesEmptyImpl::setPathText(const std::string& aText) {
    ui->TextLabel_Path->setText(QString::fromStdString(aText));
}

void frmPropertiesEmptyImpl::setValue(const std::string& aName) {
    ui->TextLabel_InfoValue->setText(QString::fromStdString(aName));
}

void frmPropertiesEmptyImpl::PushButton_Ok_clicked() {
    TVC_TRACE_METHOD();
    close();
}
