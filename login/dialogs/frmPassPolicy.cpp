/*
 * Sets up the password policy window from its generated form and connects Ok to the virtual
 * PushButton_Ok_Clicked, which a subclass overrides.
 */
#include "frmPassPolicy.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmPassPolicy.h"

frmPassPolicy::frmPassPolicy(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmPassPolicy>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &frmPassPolicy::PushButton_Ok_Clicked);
}

frmPassPolicy::~frmPassPolicy() {
    vkDisconnectChildren(*this);
}

void frmPassPolicy::PushButton_Ok_Clicked() {
    qWarning("frmPassPolicy::PushButton_Ok_Clicked(): Not implemented yet");
}

void frmPassPolicy::languageChange() {
    ui->retranslateUi(this);
    // Clears the policy lines on a language change; they stay empty until buildPolicyText is
    // called again.
    ui->TextEdit_Policy->clear();
}
