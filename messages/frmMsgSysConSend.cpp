/*
 * Builds the send-to-console form from its generated layout and connects Send to the pure virtual
 * sendMsgToSysCon that a subclass provides; Close closes the window rather than rejecting it.
 */
#include "frmMsgSysConSend.h"

#include "vkDisconnectChildren.h"
#include "vkFocusedButtonTakesReturn.h"
#include "vkFreshFocus.h"

#include "ui_frmMsgSysConSend.h"

frmMsgSysConSend::frmMsgSysConSend(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmMsgSysConSend>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkFocusedButtonTakesReturn(*this);
    setObjectName(QString::fromUtf8(name != nullptr ? name : "frmMsgSysConSend"));
    setModal(modal);
    // Only this class's version runs here, whatever a subclass overrides.
    languageChange();
    connect(ui->PushButton_Send, &QPushButton::clicked, this, [this] { sendMsgToSysCon(); });
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &QDialog::close);
}

frmMsgSysConSend::~frmMsgSysConSend() {
    vkDisconnectChildren(*this);
}

void frmMsgSysConSend::languageChange() {
    ui->retranslateUi(this);
}
