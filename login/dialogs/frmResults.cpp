/*
 * Sets up the script results window from its generated form and connects Close and Continue to the
 * pure slots a subclass provides. The console's own signals are left for the subclass to connect.
 */
#include "frmResults.h"

#include "vkDisconnectChildren.h"
#include "vkFocusedButtonTakesReturn.h"
#include "vkFreshFocus.h"

#include "ui_frmResults.h"

frmResults::frmResults(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmResults>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkFocusedButtonTakesReturn(*this);
    connect(ui->pushButton_close, &QPushButton::clicked, this, &frmResults::pushButton_close_clicked);
    connect(ui->pushButton_Continue, &QPushButton::clicked, this, &frmResults::pushButton_Continue_clicked);
}

frmResults::~frmResults() {
    vkDisconnectChildren(*this);
}

void frmResults::languageChange() {
    ui->retranslateUi(this);
}
