/*
 * Builds the about dialog from its generated form, applies vkFreshFocus to it and
 * vkWholeNameToolTip to its package list, and closes it from the OK button; the destructor runs
 * vkDisconnectChildren while the form still exists.
 */
#include "frmAbout.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmAbout.h"

frmAbout::frmAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmAbout>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->listView_RPMS);
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &QWidget::close);
}

frmAbout::~frmAbout() {
    vkDisconnectChildren(*this);
}

void frmAbout::languageChange() {
    ui->retranslateUi(this);
}
