/*
 * Each time the service-location warning is shown, it checks the workstation's state, shows the
 * matching enabled or disabled frame and then the dialog. Every button except Close builds a
 * command line for the system configuration tool and starts it with administrator rights. A
 * bcpException from the check or from the start goes to the inherited exception processor, which
 * opens the error dialog over this one.
 */
#include "frmSLPWarningImpl.h"

#include "SLPCheck.h"
#include "tvcSystemPath.h"
#include "ui_frmSLPWarning.h"
#include "vkOverrideCursor.h"
#include "vkPrivilegedLauncher.h"

// The dialog itself is the parent of its error dialogs.
frmSLPWarningImpl::frmSLPWarningImpl(QWidget* parent) : frmSLPWarning(parent), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    // The form's layout keeps the dialog at the size of what it shows; the user cannot resize it.
}

frmSLPWarningImpl::~frmSLPWarningImpl() {
    TVC_TRACE_METHOD();
}

void frmSLPWarningImpl::setVisible(bool visible) {
    if (!visible) {
        frmSLPWarning::setVisible(false);
        return;
    }
    TVC_TRACE_METHOD();
    // The wait cursor stays until the dialog is on the screen.
    vkOverrideCursor wait(Qt::WaitCursor);
    bool enabled = false;
    // A failed check leaves enabled false, so the disabled frame is shown.
    Guarded([&] { enabled = SLPCheck::isSLPEnabled(); });
    if (enabled)
        showSlpEnableFrame();
    else
        showSlpDisableFrame();
    frmSLPWarning::setVisible(true);
}

void frmSLPWarningImpl::showSlpEnableFrame() {
    TVC_TRACE_METHOD();
    ui->frameSLPDisabled->hide();
    ui->frameSLPEnabled->show();
}

void frmSLPWarningImpl::showSlpDisableFrame() {
    TVC_TRACE_METHOD();
    ui->frameSLPEnabled->hide();
    ui->frameSLPDisabled->show();
}

std::vector<std::string> frmSLPWarningImpl::configurationCommand(const std::vector<std::string>& arguments) {
    // The path tvcSystemPath gives for the tool comes first, then the module's arguments: {"-i",
    // "openslp"} gives that path, "-i", "openslp".
    std::vector<std::string> command{tvcSystemPath("/sbin/qonf2")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

void frmSLPWarningImpl::CommandExecute(const std::vector<std::string>& command) {
    TVC_TRACE_METHOD();
    Guarded([&] { vkPrivilegedLauncher::Start(command); });
}

void frmSLPWarningImpl::pushButton_Close_clicked() {
    TVC_TRACE_METHOD();
    close();
}

void frmSLPWarningImpl::pushButton_Install_SLP_clicked() {
    TVC_TRACE_METHOD();
    CommandExecute(configurationCommand({"-i", "openslp"}));
}

void frmSLPWarningImpl::pushButton_Enable_SLP_clicked() {
    TVC_TRACE_METHOD();
    CommandExecute(configurationCommand({"tarvex-client"}));
}

// Opens the same module as the enable button.
void frmSLPWarningImpl::pushButton_SLP_Conf_clicked() {
    TVC_TRACE_METHOD();
    CommandExecute(configurationCommand({"tarvex-client"}));
}

void frmSLPWarningImpl::pushButton_Firewall_Conf_clicked() {
    TVC_TRACE_METHOD();
    CommandExecute(configurationCommand({"firewall"}));
}
