/*
 * Builds the generated error form and routes its two buttons to the pure slots that a derived
 * dialog implements.
 */
#include "frmException.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmException.h"

frmException::frmException(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmException>()) {
    // The form must be set up before the connects, since they use its buttons.
    ui->setupUi(this);
    vkFreshFocus(*this);
    connect(ui->PushButton_Advanced, &QPushButton::clicked, this, &frmException::PushButton_Advanced_clicked);
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &frmException::PushButton_Ok_clicked);
}

frmException::~frmException() {
    vkDisconnectChildren(*this);
}

void frmException::languageChange() {
    ui->retranslateUi(this);
}
