/*
 * Builds the context picker from its generated layout, applies the optional object name and
 * modality, and routes tree selection and the Select and Close buttons to virtual slots that a
 * subclass supplies.
 */
#include "frmContext.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmContext.h"

frmContext::frmContext(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmContext>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    // A null name keeps whatever object name setupUi gave.
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    connect(ui->BDAPTreeView, &QTreeWidget::itemSelectionChanged, this, &frmContext::onBDAPTreeViewSelectionChanged);
    connect(ui->PushButton_OK, &QPushButton::clicked, this, &frmContext::onPushButtonOkClicked);
    connect(ui->PushButton_Cancel, &QPushButton::clicked, this, &frmContext::onPushButtonCancelClicked);
}

frmContext::~frmContext() {
    vkDisconnectChildren(*this);
}

void frmContext::languageChange() {
    ui->retranslateUi(this);
}
