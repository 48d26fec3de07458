/*
 * Carries out the change-password dialog for the tree given by setTree. Showing fills in the tree,
 * user and context labels. Ok checks the two new entries, asks the login engine to change the
 * password, then updates the credential store when it keeps the same user for that tree. Failures
 * are reported and leave the dialog open; success empties the fields and hides it. The QString
 * copies the Ok handler reads are overwritten before it returns.
 */
#include "frmChangePassImpl.h"

#include "CTrace.h"
#include "QDS.h"
#include "frmPassPolicyImpl.h"
#include "getLanguageBanner.h"
#include "guiLoginEngine.h"
#include "krnLoginEngine.h"
#include "qdsErrorCodes.h"
#include "tvcConnectionTexts.h"
#include "tvcLoginPictures.h"
#include "tvcNetworkPictures.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"
#include "tvcVOSA.h"
#include "ui_frmChangePass.h"
#include "vkMessageBox.h"
#include "vkModal.h"
#include "vkOverrideCursor.h"

#include <QCloseEvent>

#include <memory>

namespace {

// The directory refuses at most this many bytes of a new password.
constexpr std::size_t kLongestPassword = 51;

// Overwrites a copy of a password before it is let go.
void wipe(QString& text) {
    text.fill(QLatin1Char('0'));
}

} // namespace

frmChangePassImpl::frmChangePassImpl(guiLoginEngine* engine) : frmChangePass(nullptr), guiExceptionProcessor(this) {
    setguiLoginEngine(engine);
    ui->PixmapLabel_User->setPixmap(tvcNetworkPictures::user());
    ui->PixmapLabel_Tree->setPixmap(tvcNetworkPictures::tree());
    ui->PixmapLabel_Context->setPixmap(tvcLoginPictures::organizationalUnit());
}

frmChangePassImpl::~frmChangePassImpl() = default;

void frmChangePassImpl::clearPasswords() {
    ui->KPasswordEdit_OP->clear();
    ui->KPasswordEdit_NP->clear();
    ui->KPasswordEdit_CP->clear();
}

void frmChangePassImpl::setLanguageBanner() {
    ui->tvc_logo->setPixmap(getLanguageBanner());
}

void frmChangePassImpl::setVisible(bool visible) {
    // Only the step from hidden to shown fills the form, so calling show() on a dialog that is
    // already visible keeps what the user typed.
    if (visible && !isVisible())
        fillForTree();
    frmChangePass::setVisible(visible);
}

void frmChangePassImpl::fillForTree() {
    vkOverrideCursor wait(Qt::WaitCursor);
    setLanguageBanner();
    clearPasswords();
    QDS::qdsContext context(0);
    context.setTree(m_Tree.getTreeName());
    context.SwitchToDefaultContext();
    // The user and context labels are both cut from this one canonical name, made in the tree's
    // default context.
    const std::string canonical = context.CanonicalizeName(m_Tree.getLoggedName());
    ui->TextLabel_TreeValue->setText(QString::fromStdString(m_Tree.getTreeName()));
    ui->TextLabel_UserValue->setText(QString::fromStdString(ParseUserName(canonical)));
    ui->TextLabel_ContextValue->setText(QString::fromStdString(ParseContext(canonical)));
}

void frmChangePassImpl::showSecurityMessage(const QString& text) {
    vkMessageBox::inform(this, QMessageBox::Critical, tvcTr("Tarvex Security Message"), text);
}

void frmChangePassImpl::syncCredentialStore(const QString& newPassword) {
    // With the store switched off there is nothing to keep in step, and no lookup is made.
    if (tvcVOSA::isVosaDisabled())
        return;
    krnLoginEngine* engine = getguiLoginEngine()->getkrnLoginEngine();
    try {
        // Only a store entry for this same user on this tree is overwritten; an entry for another
        // user of the tree is left alone.
        if (engine->GetUserFromVosa(m_Tree.getTreeName()) != m_Tree.getLoggedName())
            return;
        // The same bytes as the directory got, so the stored password keeps working.
        std::string stored = newPassword.toStdString();
        engine->SavePasswordInVosa(m_Tree.getTreeName(), stored, m_Tree.getLoggedName());
        ZeroString(stored);
    } catch (const tvcVOSA::Exception& e) {
        CTrace::Debug("Error: %s\n", e.getDescription().c_str());
        vkMessageBox::inform(
            this, QMessageBox::Warning, tvcTr("Tarvex Security Message"),
            tvcTr("Unable to sync password with VOSA storage. Please, recreate your integrated login profile.\n"));
    }
}

void frmChangePassImpl::PushButton_Ok_Clicked() {
    QString oldPassword = ui->KPasswordEdit_OP->text();
    QString newPassword = ui->KPasswordEdit_NP->text();
    QString confirmation = ui->KPasswordEdit_CP->text();
    bool changed = false;
    try {
        vkOverrideCursor wait(Qt::WaitCursor);
        // Checked before any bytes are built, so a mismatch never reaches the engine.
        if (newPassword != confirmation)
            TVC_THROW(tvcTrUtf8("The  new password and confirm password do not match.\nPlease, enter your password "
                                "again."),
                      0);
        std::string newBytes = newPassword.toStdString();
        // The limit counts UTF-8 bytes, not characters: 26 two-byte characters make 52 bytes and
        // are refused, though the field shows 26.
        if (newBytes.size() > kLongestPassword) {
            ZeroString(newBytes);
            TVC_THROW(tvcTrUtf8("The  new password is too long.\nPlease, refer the documentation."), 0);
        }
        std::string oldBytes = oldPassword.toStdString();
        // The engine overwrites both texts once it is done with them.
        getguiLoginEngine()->getkrnLoginEngine()->doChangePassword(m_Tree, oldBytes, newBytes);
        // Reached only when doChangePassword returned; if it threw, control is already in a
        // handler and the store keeps the old password.
        syncCredentialStore(newPassword);
        changed = true;
    } catch (const Exception& e) {
        showSecurityMessage(QString::fromStdString(e.getDescription()));
        ui->KPasswordEdit_NP->clear();
        ui->KPasswordEdit_CP->clear();
        ui->KPasswordEdit_NP->setFocus();
    } catch (const bcpException& e) {
        // An assertion empties all three fields before ProcessException gets it; any other error
        // keeps the typed texts and takes its message from the error code.
        if (e.isAssertion()) {
            clearPasswords();
            ProcessException(e);
        } else {
            tvcTraceException(e);
            if (e.getCode() == QDS::PASSWORD_NOT_UNIQUE) {
                CTrace::Debug("Password is not unique");
                showSecurityMessage(tvcTr("The password entered has been used before.\nNew password must be "
                                          "unique.\nPassword not changed."));
            } else if (e.getCode() == QDS::PASSWORD_TOO_SHORT) {
                CTrace::Debug("The password is too short");
                showSecurityMessage(tvcTr("The password entered is too short.\nPassword not changed."));
            } else {
                showSecurityMessage(tvcTr("Cannot change password."));
            }
        }
    }
    // Runs after success and after each handled error alike.
    wipe(oldPassword);
    wipe(newPassword);
    wipe(confirmation);
    if (changed) {
        clearPasswords();
        hide();
        clearPasswords();
    }
}

void frmChangePassImpl::PushButton_Cancel_Clicked() {
    // Cancel empties the fields before hiding, just as a close by the window frame does in
    // closeEvent.
    clearPasswords();
    hide();
}

void frmChangePassImpl::PushButton_Policy_Clicked() {
    Guarded([this] {
        // A new policy dialog is built for each press, for this dialog's tree, and destroyed when
        // the lambda ends after its modal run.
        auto policy = std::make_unique<frmPassPolicyImpl>(getguiLoginEngine());
        policy->setModal(true);
        policy->buildPolicyText(QString::fromStdString(m_Tree.getTreeName()));
        vkModal::exec(*policy);
    });
}

void frmChangePassImpl::closeEvent(QCloseEvent* event) {
    // A close by the window frame is always accepted, and the fields are emptied first.
    clearPasswords();
    event->accept();
}
