// The start-up box of the map dialog: whether a mapping can be restored at
// the next login, and the credential store's configuration wizard.
#include "CommandEx.h"
#include "frmConfirmationVOSAImpl.h"
#include "frmMountImpl.h"
#include "krnOptionsEngine.h"
#include "tvcSystemPath.h"
#include "tvcTr.h"
#include "ui_frmConfirmationVOSA.h"
#include "ui_frmMount.h"
#include "vkMessageBox.h"
#include "vkPrivilegedLauncher.h"

// Unticking does nothing. When getLoginStartupMode returns 1, the tick stays. For every other
// value the tick is taken back and the confirmation box is shown, with the texts of that value's
// case or, for an unknown value, its last texts.
void frmMountImpl::CheckBox_StartupMount_toggled(bool on) {
    TVC_TRACE_METHOD();
    if (!on)
        return;
    Ui::frmConfirmationVOSA& box = *m_pConfirmationVOSA->ui;
    const unsigned int mode = m_pOptionsEngine->getLoginStartupMode();
    if (mode == 1)
        return;
    // Values 2 and 6 offer the wizard button with Cancel; 3, 4 and 5 show only their message with
    // OK.
    switch (mode) {
    case 2:
    case 6:
        box.PushButton_OK_Cancel->setText(tvcTr("Cancel"));
        box.pushButton_StartWizard->setText(tvcTr("Start VOSA Wizard"));
        box.pushButton_StartWizard->show();
        box.textLabel_Disabled_Status->setText(
            tvcTr("The Tarvex's VOSA(Vault Of Secrets Agent) package is not configured. Please, configure it."));
        // Exactly one connection of each kind, however often the box is ticked.
        QObject::disconnect(box.pushButton_StartWizard, &QPushButton::clicked, nullptr, nullptr);
        // A click on the wizard button first closes the confirmation box, then runs
        // onStartVosaWizardClicked.
        connect(box.pushButton_StartWizard, &QPushButton::clicked, m_pConfirmationVOSA.get(), &QWidget::close);
        connect(box.pushButton_StartWizard, &QPushButton::clicked, this, &frmMountImpl::onStartVosaWizardClicked);
        break;
    case 3:
        box.PushButton_OK_Cancel->setText(tvcTr("OK"));
        box.pushButton_StartWizard->hide();
        box.textLabel_Disabled_Status->setText(
            tvcTr("The Tarvex's VOSA(Vault Of Secrets Agent) package, version 1.6 or later is required and must be "
                  "installed for \"Login to Tarvex eVantry at startup\" to complete.\nPlease install it before "
                  "continuing."));
        break;
    case 4:
        box.PushButton_OK_Cancel->setText(tvcTr("OK"));
        box.pushButton_StartWizard->hide();
        box.textLabel_Disabled_Status->setText(
            tvcTr("The Tarvex's VOSA(Vault Of Secrets Agent) package, must be upgrated to version 1.6 or later for "
                  "\"Login to Tarvex eVantry at startup\" to complete.\nPlease upgrade it before continuing."));
        break;
    case 5:
        box.PushButton_OK_Cancel->setText(tvcTr("OK"));
        box.pushButton_StartWizard->hide();
        box.textLabel_Disabled_Status->setText(
            tvcTr("Integrated Login is not available for root users due to security reasons."));
        break;
    default:
        break; // an unrecognised override: the box keeps its last texts
    }
    ui->checkBox_Startup->setChecked(false);
    m_pConfirmationVOSA->show();
}

void frmMountImpl::onStartVosaWizardClicked() {
    TVC_TRACE_METHOD();
    // installed starts nonzero, so a thrown error counts as a missing package; rpm -q exits with 0
    // only when the package is installed.
    int installed = 1;
    try {
        CommandEx rpm;
        installed = rpm.Execute({"rpm", "-q", "qonf2-VOSA"});
    } catch (const bcpException&) {
        // No package manager: the package cannot be there either.
    }
    if (installed != 0) {
        vkMessageBox::inform(this, QMessageBox::Warning, tvcTr("Tarvex Security Message"),
                             tvcTr("You don't have qonf2-VOSA package. Please,install it to configure VOSA."));
        return;
    }
    // The configuration tool is started through vkPrivilegedLauncher under Guarded, and the map
    // dialog closes after the attempt.
    Guarded([] { vkPrivilegedLauncher::Start({tvcSystemPath("/sbin/qonf2"), "VOSA"}); });
    close();
}
