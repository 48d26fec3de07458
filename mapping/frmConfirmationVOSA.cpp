/*
 * Sets up the generated confirmation form and sends its closing button to the handler that
 * subclasses supply.
 */
#include "frmConfirmationVOSA.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmConfirmationVOSA.h"

frmConfirmationVOSA::frmConfirmationVOSA(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmConfirmationVOSA>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // Goes through the virtual languageChange, but from the constructor only this class's version
    // runs.
    languageChange();
    connect(ui->PushButton_OK_Cancel, &QPushButton::clicked, this, [this] { onPushButton_OK_Cancel(); });
}

frmConfirmationVOSA::~frmConfirmationVOSA() {
    vkDisconnectChildren(*this);
}

void frmConfirmationVOSA::languageChange() {
    ui->retranslateUi(this);
}
