#pragma once

#include "frmScriptEdit.h"
#include "guiExceptionProcessor.h"
#include "tvcConventions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class LoginScriptHighLighter;

namespace QDS {
class qdsContext;
}

// Edits the own login script of the user logged in to one directory tree: the
// stream value of the "Login Script" attribute of that user object. Every show
// reads the script anew; OK writes it back after asking. Lines are stored with
// carriage return and line feed and shown with line feeds only, so a read and
// save cycle leaves the script as it was. Top-level and not modal.
class frmScriptEditImpl : public frmScriptEdit, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    // The documentation page of the login-script commands.
    static const char* const LoginScriptCommandsAddress;

    frmScriptEditImpl();
    ~frmScriptEditImpl() override;

    void setTreeName(const std::string& treeName) { m_TreeName = treeName; }
    std::string getTreeName() const { return m_TreeName; }

    // Showing reads the user's name and script first; a failure there leaves
    // the editor hidden and goes to the caller of show.
    void setVisible(bool visible) override;

    void reinitGUIScriptEdit();
    // Open with edits that OK has not saved yet.
    bool hasUnsavedChanges() const;
    // Whether the tree's login is still the one the script was read through: only
    // through that login does the editor save.
    bool isOfCurrentLogin() const;
    // The user whose script is edited (UTF-8); saving writes to this user.
    void setUserName(const std::string& userName);
    void setScriptText(const std::string& script);
    void SaveLoginScript();

public slots:
    void pushButton_OK_clicked() override;
    void pushButton_Cancel_clicked() override;
    void LoginScriptCommands_clicked() override;
    void onTextChanged() override;

protected slots:
    void languageChange() override;

private:
    // A context on the tree; throws code 0 when the workstation is not authenticated to it.
    void openTree(QDS::qdsContext& context) const;
    bool isLoginOf(QDS::qdsContext& context) const;
    // The stored bytes of the user's script; empty when the user has no value yet.
    std::optional<std::string> readScript(QDS::qdsContext& context, const std::string& user) const;
    // Writes the bytes from the start of the stream and cuts what lies beyond them.
    void writeScript(QDS::qdsContext& context, const std::string& user, const std::string& bytes) const;
    std::uint32_t openForWriting(QDS::qdsContext& context, const std::string& user) const;

    std::string m_TreeName;
    std::string m_UserName;
    // Who the tree's login was when the script was read (the full name); empty before that.
    std::string m_LoginName;
    std::unique_ptr<LoginScriptHighLighter> m_HighLighter;
};
