#pragma once

#include "absLoginObject.h"
#include "frmLogin.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"

#include <QPoint>
#include <QString>

#include <map>
#include <memory>
#include <string>

class QCloseEvent;
class frmChangePassImpl;
class frmResultsImpl;
class frmSLPWarningImpl;
class guiLoginEngine;
class krnOptionsEngine;

// The login dialog: user name and password, tree, context and server, the
// login-script settings and the start-up login profile. Each time it is shown
// it refills itself from the history and the settings and then applies the
// presets other code put into its login option map. OK logs in through the
// business login engine of its GUI login engine; a failure leaves the dialog
// open with a message, a success records the history, runs the scripts and
// closes it.
class frmLoginImpl : public frmLogin, public guiLoginEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmLoginImpl(guiLoginEngine* engine);
    ~frmLoginImpl() override;

    // Presets for the next show, applied in a fixed order of keys and then
    // forgotten; the fields they lock stay locked for the dialog's life.
    void setLoginOption(const std::string& key, const std::string& value);
    void setSaveHistory(bool save) { m_SaveHistory = save; }
    bool getSaveHistory() const { return m_SaveHistory; }
    // The password a program took out of its environment (BRPassword) as it
    // started, before anything it runs could inherit it: with the option "pe"
    // the next show puts it into the password box in place of reading the
    // environment. The dialog wipes its copy once used.
    void setPasswordFromEnvironment(const std::string& password);

    // Showing refills the dialog first; see the class comment.
    void setVisible(bool visible) override;

    void setTreeString(const QString& text);
    void setServerString(const QString& text);
    void setUserNameString(const QString& text);
    void setLoginScriptString(const QString& text);
    void setProfileScriptString(const QString& text);
    // Drops the type prefixes (ou=, o=, c=, l=, s=, sa=, in any case) wherever they stand.
    void setContextString(const QString& text);

    // The dialog's own request; its script keeps the variables %2 to %5 between logins.
    absLoginObject& getLoginObject() { return m_LoginObject; }

    // The option tabs shown or hidden, where the administrator allows the Advanced button.
    void setAdvanced(bool advanced);
    bool isAdvanced() const { return m_Advanced; }

    // Refuses a tree or server name that is too long, as a whole or in one of its dot-separated parts.
    void checkNameLength(const std::string& name, unsigned int maximum, bool isServer);
    // Stores the password in the credential store and the start-up profile, as the request asks.
    void SaveAutologinData(absLoginObject aObject);
    // A new results window for a visible script run; the one of an earlier run goes.
    frmResultsImpl* createResultsForm();
    frmResultsImpl* getResultsForm() const { return m_pResults.get(); }
    // The dialog's own change-password dialog, run after a login that asks for a new password;
    // none before the first such login.
    frmChangePassImpl* getChangePassForm() const { return m_pChangePassForm.get(); }
    void showLoginFailedMessage();

    // The start-up tab for the mode the options engine reports, and the one for a given mode.
    void setupStartupPage();
    void setupStartupPage(unsigned int mode);
    void updateProfileButtons();

signals:
    // A login that named a server went through; carries that server's name.
    void onServerLogined(std::string server);
    // The dialog was closed: by Cancel, by the window manager, or at the end of
    // a login, when it is hidden already and closing it ends no event loop by
    // itself. A program whose main widget it is ends on this.
    void dialogClosed();

public slots:
    void onContextClicked() override;
    void onServersClicked() override;
    void onTreesClicked() override;
    void PushButton_Advanced_Clicked() override;
    void PushButton_Cancel_Clicked() override;
    void onOkClicked() override;
    void PushButton_Variables_Clicked() override;
    void CheckBox_DisplayResultWindow_toggled(bool on) override;
    void onStartWizardClicked() override;
    void onClearProfileClicked() override;
    void onLoadProfileClicked() override;
    void onSaveLoginProfile_toggled(bool on) override;
    void CheckBox_RunScripts_toggled(bool on) override;
    void onStartVosaWizardClicked();
    void slotProcessLDAP();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillDialog();
    void fillHistoryLists();
    void applyLoginOptions();
    void applyDefaults();
    void applyDhcpOffers();
    // The options engine of the dialog's GUI login engine.
    krnOptionsEngine* options();
    void showWarning(const QString& text);
    // The service-location warning, made the first time it is shown.
    void showSLPWarning();
    void failedWithDescription(const bcpException& e, QWidget* focus);
    // The steps of OK. A refused login is shown here and answers false.
    bool logIn(absLoginObject& loginObject);
    // The request as the dialog's fields give it; a name the lists cannot keep is refused.
    void readLoginRequest(absLoginObject& loginObject);
    // The login engine's refusal, shown and with the focus on the field it names.
    void showLoginRefused(const bcpException& e);
    void recordLoginHistory(const absLoginObject& loginObject);
    void runLoginScripts(absLoginObject& loginObject);
    // The password change the tree asked for with a grace login.
    void offerPasswordChange(const absLoginObject& loginObject);
    // Starts the system configuration tool on a module with administrator rights.
    void startConfigurationTool(const std::string& module);
    // Asks for the new password after a grace login on the tree the login went to.
    void changePasswordAfterLogin(const std::string& tree);

    bool m_AutoLogin = false;
    bool m_PasswordFromEnvironment = false;
    // What setPasswordFromEnvironment handed over, until a show uses it.
    std::string m_EnvironmentPassword;
    bool m_HasEnvironmentPassword = false;
    frmSLPWarningImpl* m_pSLPWarning = nullptr; // a child of the dialog
    QPoint m_SLPWarningPosition;
    std::unique_ptr<frmResultsImpl> m_pResults;
    std::unique_ptr<frmChangePassImpl> m_pChangePassForm;
    absLoginObject m_LoginObject;
    bool m_Advanced = false;
    std::map<std::string, std::string> m_LoginOptions;
    bool m_SaveHistory = true;
    // Whether the option map of the current show decided the run-scripts box,
    // which the administrator's defaults then leave alone.
    bool m_RunScriptsPreset = false;
};
