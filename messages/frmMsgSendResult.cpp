/*
 * Builds the send-result form from its generated layout, with whole-name tooltips on the report
 * list and Ok accepting the dialog; filling the report belongs to a subclass.
 */
#include "frmMsgSendResult.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmMsgSendResult.h"

frmMsgSendResult::frmMsgSendResult(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmMsgSendResult>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->ListView_Report);
    setObjectName(QString::fromUtf8(name != nullptr ? name : "frmMsgSendResult"));
    setModal(modal);
    // From this constructor, only this class's version runs, not an override.
    languageChange();
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &QDialog::accept);
}

frmMsgSendResult::~frmMsgSendResult() {
    vkDisconnectChildren(*this);
}

void frmMsgSendResult::languageChange() {
    ui->retranslateUi(this);
}
