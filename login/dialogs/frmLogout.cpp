/*
 * Sets up the logout question from its generated form and puts up the en_US banner. Logout goes to
 * the virtual onLogout that a subclass provides, and Cancel rejects the dialog.
 */
#include "frmLogout.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "tvcPictures.h"
#include "ui_frmLogout.h"

frmLogout::frmLogout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmLogout>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    ui->tvc_logo->setPixmap(tvcPictures::banner(QStringLiteral("en_US")));
    connect(ui->PushButton_Logout, &QPushButton::clicked, this, &frmLogout::onLogout);
    // Cancel goes straight to QDialog::reject, which hides the dialog with a Rejected result.
    connect(ui->PushButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmLogout::~frmLogout() {
    vkDisconnectChildren(*this);
}

void frmLogout::languageChange() {
    ui->retranslateUi(this);
}
