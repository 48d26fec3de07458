/*
 * The base of the inherited rights and filters dialog. The constructor builds the generated
 * widgets and connects the buttons to pure virtual slots that a subclass must implement. Cancel
 * goes straight to QDialog::reject.
 */
#include "frmRightsFilters.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmRightsFilters.h"

// setupUi has to run first, because everything after it uses the widgets it creates. The object
// name is set only when one is given.
frmRightsFilters::frmRightsFilters(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmRightsFilters>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    // The dialog opens at 652 by 412, or larger in either direction if the minimum size hint asks
    // for more.
    resize(QSize(652, 412).expandedTo(minimumSizeHint()));
    connect(ui->PushButton_Apply, &QPushButton::clicked, this, &frmRightsFilters::onPushButton_Apply_Clicked);
    connect(ui->PushButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->PushButton_ClearAll, &QPushButton::clicked, this, &frmRightsFilters::onPushButton_ClearAll_Clicked);
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &frmRightsFilters::onPushButton_OK_Clicked);
    connect(ui->PushButton_Remove, &QPushButton::clicked, this, &frmRightsFilters::onPushButton_Remove_Clicked);
    connect(ui->PushButton_SetAll, &QPushButton::clicked, this, &frmRightsFilters::onPushButton_SetAll_Clicked);
    connect(ui->PushButton_View, &QPushButton::clicked, this, &frmRightsFilters::onPushButton_View_Clicked);
}

// vkDisconnectChildren runs in the destructor body, before the ui member and the child widgets are
// destroyed.
frmRightsFilters::~frmRightsFilters() {
    vkDisconnectChildren(*this);
}

void frmRightsFilters::languageChange() {
    ui->retranslateUi(this);
}
