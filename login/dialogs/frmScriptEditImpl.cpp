/*
 * Loads, edits and saves the login script of the user logged in to one tree. Each showing takes
 * the logged-in name, reads the script stream in 512-byte pieces and shows it with LF line ends.
 * OK stays off until the text changes. Saving first checks that the same login is still current,
 * restores CR LF and writes the whole text, then cuts the stream to that length. When the write
 * fails, it tries to put the previous script back. The commands button opens a page through the
 * configured open command.
 */
#include "frmScriptEditImpl.h"

#include "CTrace.h"
#include "CommandEx.h"
#include "LoginScriptHighLighter.h"
#include "bfsErrorCodes.h"
#include "krnOptionsEngine.h"
#include "qdsContext.h"
#include "qdsErrorCodes.h"
#include "tvcFile.h"
#include "tvcNetworkPictures.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"
#include "ui_frmScriptEdit.h"
#include "vkMessageBox.h"
#include "vkOverrideCursor.h"

#include <QPushButton>

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

namespace {

const char* const kLoginScript = "Login Script";
constexpr std::uint32_t kContextFlags = 0x17;
// The unit of each stream read and write. For example, 1300 bytes go as 512, 512 and 276.
constexpr std::uint32_t kPiece = 512;
constexpr std::size_t kRequestBufferSize = 4096;
constexpr int kModeRead = 1;
constexpr int kModeWrite = 2;

// Keeps what comes before the first NUL; without one, npos makes substr keep the whole text.
std::string upToNul(const std::string& bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

// The stored form has carriage return and line feed between lines; the text edit has line feeds.
std::string toShownForm(std::string bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    // Only a CR directly before an LF is dropped; a lone CR stays, so "a\r\nb\r" becomes "a\nb\r".
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            shown += bytes[i];
    return shown;
}

enum Answer { Yes, No, Cancel };

} // namespace

const char* const frmScriptEditImpl::LoginScriptCommandsAddress =
    "http://www.tarvex.com/documentation/tvc/login_script_commands.html";

// The highlighter is made in the member list after the frmScriptEdit base has set up ui, so the
// text edit it attaches to exists.
frmScriptEditImpl::frmScriptEditImpl()
    : frmScriptEdit(nullptr), guiExceptionProcessor(this),
      m_HighLighter(std::make_unique<LoginScriptHighLighter>(ui->textEdit_Script)) {
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
}

frmScriptEditImpl::~frmScriptEditImpl() {
    TVC_TRACE_METHOD();
    // The highlighter is released in the body, before the base destructor tears down ui.
    m_HighLighter.reset();
}

void frmScriptEditImpl::setVisible(bool visible) {
    if (visible) {
        vkOverrideCursor wait(Qt::WaitCursor);
        reinitGUIScriptEdit();
    }
    frmScriptEdit::setVisible(visible);
}

void frmScriptEditImpl::languageChange() {
    frmScriptEdit::languageChange();
    // The label's text is the user being edited, not a caption to translate.
    if (!m_UserName.empty())
        ui->textLabel_User->setText(QString::fromStdString(m_UserName));
}

void frmScriptEditImpl::openTree(QDS::qdsContext& context) const {
    context.setContext(QDS::qdsContext::DCK_FLAGS, kContextFlags);
    context.setTree(m_TreeName);
    // Without a login in the tree, nothing is read or written and the message goes up as an
    // exception.
    if (!context.CanDSAuthenticate())
        TVC_THROW(tvcTrUtf8("No connections are established yet. Please login first."), 0);
}

std::optional<std::string> frmScriptEditImpl::readScript(QDS::qdsContext& context, const std::string& user) const {
    std::uint32_t handle = 0;
    try {
        // A user without the value gives no script; every other open error goes up.
        context.OpenStream(user, kLoginScript, kModeRead, &handle);
    } catch (const bcpException& e) {
        if (e.getCode() == QDS::NO_SUCH_VALUE)
            return std::nullopt;
        throw;
    }
    BFS::tvcFile file(handle);
    std::string bytes;
    std::array<char, kPiece> buffer{};
    try {
        for (;;) {
            std::uint32_t read = 0;
            file.ReadFile(kPiece, &read, buffer.data());
            // A read of 0 bytes is the end of the stream.
            if (read == 0)
                break;
            bytes.append(buffer.data(), read);
        }
    } catch (const bcpException& e) {
        // IO_FAILURE ends the read with the bytes gathered so far. Any other error closes the file
        // and goes up.
        if (e.getCode() != BFS::IO_FAILURE) {
            CTrace::Error("Login Script ReadFile failed. Exception [%0X]", static_cast<unsigned>(e.getCode()));
            file.CloseFile();
            throw;
        }
    }
    file.CloseFile();
    return bytes;
}

void frmScriptEditImpl::reinitGUIScriptEdit() {
    TVC_TRACE_METHOD();
    QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
    openTree(context);
    // The full name from WhoAmI is kept for isLoginOf. Its abbreviation is the name read and
    // written under.
    const std::string login = context.WhoAmI();
    setUserName(context.AbbreviateName(login));
    m_LoginName = login;
    const std::optional<std::string> script = readScript(context, m_UserName);
    // No stored script shows an empty editor.
    setScriptText(script ? toShownForm(upToNul(*script)) : std::string());
    // Done after setScriptText, whose textChanged would otherwise leave OK enabled as though the
    // user had edited.
    ui->pushButton_OK->setEnabled(false);
}

bool frmScriptEditImpl::hasUnsavedChanges() const {
    // A hidden editor never counts as having unsaved changes.
    return isVisible() && ui->pushButton_OK->isEnabled();
}

bool frmScriptEditImpl::isLoginOf(QDS::qdsContext& context) const {
    // False when no script was ever loaded (the name is empty) or when nobody is logged in to the
    // tree. Otherwise it compares the current WhoAmI name with the one the script was read
    // through.
    return !m_LoginName.empty() && context.CanDSAuthenticate() && ICompareString(context.WhoAmI(), m_LoginName);
}

// Same tree setup as openTree, but it answers false instead of throwing when nobody is logged in.
bool frmScriptEditImpl::isOfCurrentLogin() const {
    QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
    context.setContext(QDS::qdsContext::DCK_FLAGS, kContextFlags);
    context.setTree(m_TreeName);
    return isLoginOf(context);
}

void frmScriptEditImpl::setUserName(const std::string& userName) {
    m_UserName = userName;
    ui->textLabel_User->setText(QString::fromStdString(userName));
}

void frmScriptEditImpl::setScriptText(const std::string& script) {
    ui->textEdit_Script->setPlainText(QString::fromStdString(script));
}

std::uint32_t frmScriptEditImpl::openForWriting(QDS::qdsContext& context, const std::string& user) const {
    std::uint32_t handle = 0;
    try {
        context.OpenStream(user, kLoginScript, kModeWrite, &handle);
        return handle;
    } catch (const bcpException& e) {
        // Only a missing value leads on to creating one; other errors go up.
        if (e.getCode() != QDS::NO_SUCH_VALUE)
            throw;
    }
    // The user has no script yet: give the object an empty stream value, then open that.
    QDS::qdsContext::RequestBuffer* request = context.AllocateBuffer(kRequestBufferSize);
    try {
        context.InitBuffer(QDS::qdsContext::DSV_MODIFY_ENTRY, request);
        context.PutChanges(request, QDS::qdsContext::DS_OVERWRITE_VALUE, kLoginScript);
        context.PutAttrVal(request, QDS::qdsContext::SYN_STREAM, nullptr);
        context.ModifyObject(user, nullptr, false, request);
    } catch (const bcpException&) {
        // The request buffer is freed on both the failing and the normal path.
        context.FreeBuffer(request);
        throw;
    }
    context.FreeBuffer(request);
    // A failure of this second open goes up to the caller.
    context.OpenStream(user, kLoginScript, kModeWrite, &handle);
    return handle;
}

void frmScriptEditImpl::writeScript(QDS::qdsContext& context, const std::string& user, const std::string& bytes) const {
    BFS::tvcFile file(openForWriting(context, user));
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        // The last piece is the remainder: at 1024 of 1300 bytes, count is 276.
        const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(kPiece, bytes.size() - at));
        file.WriteFile(count, bytes.data() + at);
    }
    // A longer earlier script is cut here.
    file.SetFileSize(bytes.size());
    file.CloseFile();
}

void frmScriptEditImpl::SaveLoginScript() {
    TVC_TRACE_METHOD();
    QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
    openTree(context);
    // The text belongs to the login it was read through. Once that login has
    // ended, whoever is logged in now must not have it saved under their name
    // (nor their rights used on the old user's script).
    if (!isLoginOf(context))
        TVC_THROW(tvcTrUtf8("No connections are established yet. Please login first."), 0);
    const std::string user = m_UserName;
    CTrace::Debug("USER = %s", user.c_str());

    QString text = ui->textEdit_Script->toPlainText();
    // The reverse of toShownForm, so the stream gets CR LF between lines again.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The UTF-8 text is cut at its first NUL, the same rule used on reading.
    const std::string bytes = upToNul(text.toUtf8().toStdString());
    CTrace::Debug("Script : \n%s", bytes.c_str());

    // What is stored now, to put back when the new script cannot be written whole:
    // a half-written stream would leave the user a mixture of both scripts.
    const std::string previous = readScript(context, user).value_or(std::string());
    try {
        writeScript(context, user, bytes);
    } catch (const bcpException& e) {
        CTrace::Error("Login Script WriteFile failed. Exception [%0X]", static_cast<unsigned>(e.getCode()));
        try {
            writeScript(context, user, previous);
        } catch (const bcpException& again) {
            CTrace::Error("Login Script could not be restored. Exception [%0X]",
                          static_cast<unsigned>(again.getCode()));
        }
        // Rethrows the first write's error, whatever became of the restore attempt.
        throw;
    }
}

void frmScriptEditImpl::onTextChanged() {
    ui->pushButton_OK->setEnabled(true);
}

void frmScriptEditImpl::pushButton_OK_clicked() {
    TVC_TRACE_METHOD();
    vkMessageBox box(QMessageBox::Question, tvcTr("Tarvex Services"), tvcTr("Save changes to Login Script?"), this);
    QAbstractButton* yes = box.addAnswer(tvcTr("&Yes"), Yes);
    box.addAnswer(tvcTr("&No"), No);
    box.addAnswer(tvcTr("Cancel"), Cancel);
    box.setDefaultButton(static_cast<QPushButton*>(yes));
    // Yes saves and closes, and No closes without saving. Any other answer leaves the editor open
    // with its text.
    switch (box.ask(Cancel)) {
    case Yes:
        try {
            vkOverrideCursor wait(Qt::WaitCursor);
            SaveLoginScript();
        } catch (const bcpException& e) {
            CTrace::Error("Saving the login script failed: %s (code %X)", e.getDescription().c_str(),
                          static_cast<unsigned>(e.getCode()));
            vkMessageBox::inform(this, QMessageBox::Warning, tvcTr("Tarvex Services"),
                                 tvcTr("Unable to save Login Script"));
            // After a failed save, the editor stays open so the text is not lost.
            return;
        }
        close();
        break;
    case No:
        close();
        break;
    default:
        break;
    }
}

void frmScriptEditImpl::pushButton_Cancel_clicked() {
    TVC_TRACE_METHOD();
    // Closes without asking, so edits are dropped.
    close();
}

void frmScriptEditImpl::LoginScriptCommands_clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        vkMessageBox box(QMessageBox::Information, tvcTr("Tarvex Services"),
                         tvcTr("You will now be connected to Tarvex's WWW site.\nIf you do not have WWW access, "
                               "press 'Cancel'.\nOtherwise press 'OK' to continue."),
                         this);
        QAbstractButton* ok = box.addAnswer(tvcTr("&OK"), Yes);
        box.addAnswer(tvcTr("&Cancel"), Cancel);
        box.setDefaultButton(static_cast<QPushButton*>(ok));
        if (box.ask(Cancel) != Yes)
            return;

        // The opener runs from an argument vector, detached, so a missing program is
        // noticed here rather than hidden behind a background shell job.
        krnOptionsEngine options;
        std::vector<std::string> argv;
        // The open command is split at whitespace, and the address goes last as its own argument;
        // no shell sees it.
        std::istringstream words(options.getDefaultOpenCommand());
        for (std::string word; words >> word;)
            argv.push_back(word);
        const std::string address = LoginScriptCommandsAddress;
        argv.push_back(address);
        try {
            // A start failure gets its own box, without a parent window.
            CommandEx::StartDetached(argv);
        } catch (const bcpException& e) {
            vkMessageBox failed(
                QMessageBox::Critical, tvcTr("CANNOT OPEN URL ADDRESS : ") + QString::fromStdString(address),
                tvcTr("Unable to open web-site") + QStringLiteral(": [") + QString::fromStdString(address) +
                    QStringLiteral("]\n") + QString::fromStdString(e.getDescription()),
                nullptr);
            failed.addAnswer(tvcTr("&OK"), Yes);
            failed.ask(Yes);
        }
    });
}
