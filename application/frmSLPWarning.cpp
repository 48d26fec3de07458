/*
 * Builds the generated service-location warning form and routes its five buttons to pure slots
 * that the derived dialog implements.
 */
#include "frmSLPWarning.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmSLPWarning.h"

frmSLPWarning::frmSLPWarning(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmSLPWarning>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    // Each connect comes after setupUi, which makes the buttons; the button names are spelled
    // differently from their slots, e.g. PushButtonInstSLP goes to pushButton_Install_SLP_clicked.
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &frmSLPWarning::pushButton_Close_clicked);
    connect(ui->PushButtonInstSLP, &QPushButton::clicked, this, &frmSLPWarning::pushButton_Install_SLP_clicked);
    connect(ui->pushButtonEnableSLP, &QPushButton::clicked, this, &frmSLPWarning::pushButton_Enable_SLP_clicked);
    connect(ui->pushButtonConfSLP, &QPushButton::clicked, this, &frmSLPWarning::pushButton_SLP_Conf_clicked);
    connect(ui->pushButtonConfFirewall, &QPushButton::clicked, this, &frmSLPWarning::pushButton_Firewall_Conf_clicked);
}

frmSLPWarning::~frmSLPWarning() {
    vkDisconnectChildren(*this);
}

void frmSLPWarning::languageChange() {
    ui->retranslateUi(this);
}
