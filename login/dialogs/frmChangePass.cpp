/*
 * Builds the change-password form from its generated layout, puts in its pictures and routes the
 * Ok, Cancel and Policy buttons to virtual slots, so a subclass such as frmChangePassImpl decides
 * what each press does.
 */
#include "frmChangePass.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "tvcLoginPictures.h"
#include "tvcPictures.h"
#include "ui_frmChangePass.h"

frmChangePass::frmChangePass(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmChangePass>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    // The banner set here is only the first picture; frmChangePassImpl puts the language banner in
    // its place each time the dialog goes from hidden to shown.
    ui->tvc_logo->setPixmap(tvcPictures::banner(QStringLiteral("en_US")));
    ui->PixmapLabel1->setPixmap(tvcLoginPictures::password());
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &frmChangePass::PushButton_Ok_Clicked);
    connect(ui->PushButton_Cancel, &QPushButton::clicked, this, &frmChangePass::PushButton_Cancel_Clicked);
    connect(ui->PushButton_Policy, &QPushButton::clicked, this, &frmChangePass::PushButton_Policy_Clicked);
}

frmChangePass::~frmChangePass() {
    vkDisconnectChildren(*this);
}

void frmChangePass::PushButton_Policy_Clicked() {
    qWarning("frmChangePass::PushButton_Policy_Clicked(): Not implemented yet");
}

void frmChangePass::languageChange() {
    ui->retranslateUi(this);
}
