/*
 * Builds the variables dialog from its generated form and sends the Ok and Cancel clicks to slots
 * that a subclass must supply.
 */
#include "frmVariables.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmVariables.h"

frmVariables::frmVariables(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmVariables>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    // Both slots are pure virtual here, so each click reaches the subclass's override.
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &frmVariables::PushButton_Ok_Clicked);
    connect(ui->PushButton_Cancel, &QPushButton::clicked, this, &frmVariables::PushButton_Cancel_Clicked);
}

frmVariables::~frmVariables() {
    vkDisconnectChildren(*this);
}

void frmVariables::languageChange() {
    ui->retranslateUi(this);
}
