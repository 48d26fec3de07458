/*
 * Builds the progress dialog's generated form, applies the focus helper, sets its name and
 * modality, translates its texts, and routes the Cancel button to the pure virtual slot that a
 * subclass implements.
 */
#include "frmPurgeFile.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmPurgeFile.h"

frmPurgeFile::frmPurgeFile(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmPurgeFile>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    connect(ui->PushButton_Cancel, &QPushButton::clicked, this, [this] { PushButton_Cancel_clicked(); });
}

frmPurgeFile::~frmPurgeFile() {
    vkDisconnectChildren(*this);
}

void frmPurgeFile::languageChange() {
    ui->retranslateUi(this);
}
