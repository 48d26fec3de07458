// Drives the login dialog. Each time it goes from hidden to shown it refills its boxes from
// history, caller presets, configured defaults and DHCP offers, in that order, sets up the
// start-up tab, and may take the password from the environment or log in on its own. OK reads and
// checks the request and hands it to the login engine; after success it records history, stores
// VOSA and profile data, hides, runs scripts and offers a password change before closing. Side
// buttons open dialogs the GUI login engine keeps, and leaving the user name box starts an LDAP
// lookup.
#define TVC_REVISION "$Revision: 3186 $"
#include "frmLoginImpl.h"

#include "CommandEx.h"
#include "QDS.h"
#include "SLPCheck.h"
#include "absDhcpInfo.h"
#include "absHistory.h"
#include "absLoginHistoryEntry.h"
#include "absTreeList.h"
#include "frmChangePassImpl.h"
#include "frmContextImpl.h"
#include "frmResultsImpl.h"
#include "frmSLPWarningImpl.h"
#include "frmSelectContextImpl.h"
#include "frmServersImpl.h"
#include "frmVariablesImpl.h"
#include "getLanguageBanner.h"
#include "guiLoginEngine.h"
#include "krnHistoryEngine.h"
#include "krnLoginEngine.h"
#include "krnOptionsEngine.h"
#include "tvcBusyWait.h"
#include "tvcLdap.h"
#include "tvcScriptProcessor.h"
#include "tvcStringUtils.h"
#include "tvcSystemPath.h"
#include "tvcTr.h"
#include "tvcUtf8.h"
#include "tvcVOSA.h"
#include "ui_frmLogin.h"
#include "vkMessageBox.h"
#include "vkModal.h"
#include "vkOverrideCursor.h"
#include "vkPrivilegedLauncher.h"
#include "vkSetButtonEnabled.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <ctime>

namespace {

// What a tree and a server name may hold, in bytes of UTF-8.
constexpr unsigned int MaxTreeName = 32;
constexpr unsigned int MaxServerName = 255;
// A dotted name may have at most 127 non-empty parts of at most 63 bytes each; checkNameLength
// tests both after the whole-length limit.
constexpr std::size_t MaxNamePart = 63;
constexpr std::size_t MaxNameParts = 127;

// Library codes that mean the password has expired.
constexpr int PasswordExpiredCodes[] = {-223, 0x89DF, 0x89DE};

using tvc::fromUtf8;
using tvc::utf8;

// Replaces the list with the history entries in the order getHistory gives them.
void fillCombo(QComboBox* combo, const absHistory& history) {
    combo->clear();
    for (const std::string& text : history.getHistory())
        combo->addItem(fromUtf8(text));
}

// The user may type a name longer than any message should quote in full.
QString shortened(const QString& text) {
    constexpr int Longest = 256;
    // Example: a 300-character name becomes its first 256 characters followed by "...", 259 in
    // all; 256 characters or fewer pass unchanged.
    return text.size() > Longest ? text.left(Longest) + QStringLiteral("...") : text;
}

// A naming-attribute type as a context may spell it: a letter, perhaps a
// second one, then "=", in either case ("OU=", "ou=", "O=").
struct TypePrefix {
    char first;
    char second; // 0: the type has one letter only
};

bool isLetter(QChar c, char lower) {
    // A zero letter never matches. The upper case is computed from the lower one, so lower must be
    // a lower-case ASCII letter: isLetter(c, 'o') is true for 'o' and 'O'.
    return lower != 0 && (c == QLatin1Char(lower) || c == QLatin1Char(static_cast<char>(lower - 'a' + 'A')));
}

// Drops every occurrence of the prefix, from left to right; what a removal
// leaves behind is not looked at again. Plain scanning rather than a pattern:
// the dialog shows a context on every start, and building pattern matchers
// there costs more than the whole scan.
QString withoutTypePrefix(const QString& text, TypePrefix prefix) {
    QString kept;
    kept.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        if (isLetter(text[i], prefix.first)) {
            // Example with the ou prefix: "OU=Sales.O=Acme" gives "Sales.Acme", since a lone first
            // letter followed by '=' is dropped as well.
            if (i + 2 < size && isLetter(text[i + 1], prefix.second) && text[i + 2] == QLatin1Char('=')) {
                i += 3;
                continue;
            }
            if (i + 1 < size && text[i + 1] == QLatin1Char('=')) {
                i += 2;
                continue;
            }
        }
        // Anything else, including the prefix letter without '=' after it, is copied as it is.
        kept += text[i++];
    }
    return kept;
}

} // namespace

frmLoginImpl::frmLoginImpl(guiLoginEngine* engine)
    : frmLogin(nullptr, nullptr, false, {}), guiLoginEngineHolder(engine), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    // Most starts never need the warning; it opens where it always has, beside the dialog as first placed.
    m_SLPWarningPosition = pos() + QPoint(300, 100);
    setAdvanced(false);
    // The LDAP lookup runs each time the focus leaves the user name box for another widget of the
    // window, while the box still allows its text to change.
    connect(ui->LineEdit_UserName, &cmbUserName::losingFocus, this, &frmLoginImpl::slotProcessLDAP);
}

frmLoginImpl::~frmLoginImpl() {
    TVC_TRACE_METHOD();
    // The results form and the password-change form are released first, the SLP warning is deleted
    // directly, and the held environment password is overwritten last.
    m_pResults.reset();
    delete m_pSLPWarning;
    m_pChangePassForm.reset();
    ZeroString(m_EnvironmentPassword);
}

krnOptionsEngine* frmLoginImpl::options() {
    return getguiLoginEngine()->getkrnOptionsEngine();
}

// Keys set here are read once, by applyLoginOptions on the next showing, and then dropped.
void frmLoginImpl::setLoginOption(const std::string& key, const std::string& value) {
    TVC_TRACE_METHOD();
    m_LoginOptions[key] = value;
}

void frmLoginImpl::setPasswordFromEnvironment(const std::string& password) {
    TVC_TRACE_METHOD();
    // The previous copy is overwritten before the new one is taken.
    ZeroString(m_EnvironmentPassword);
    m_EnvironmentPassword = password;
    m_HasEnvironmentPassword = true;
}

// ---------------------------------------------------------------------------
// Texts of the boxes

void frmLoginImpl::setTreeString(const QString& text) {
    ui->ComboBox_Tree->setEditText(text);
}

void frmLoginImpl::setServerString(const QString& text) {
    ui->ComboBox_Server->setEditText(text);
}

void frmLoginImpl::setUserNameString(const QString& text) {
    ui->LineEdit_UserName->setEditText(text);
}

void frmLoginImpl::setLoginScriptString(const QString& text) {
    ui->ComboBox_LoginScript->setEditText(text);
}

void frmLoginImpl::setProfileScriptString(const QString& text) {
    ui->ComboBox_ProfileScript->setEditText(text);
}

void frmLoginImpl::setContextString(const QString& text) {
    // Each pass works on the previous pass's output: "OU=Sales.C=US" loses "OU=" in the first pass
    // and "C=" in the second, giving "Sales.US".
    QString context = text;
    for (const TypePrefix& prefix :
         {TypePrefix{'o', 'u'}, TypePrefix{'c', 0}, TypePrefix{'l', 0}, TypePrefix{'s', 'a'}})
        context = withoutTypePrefix(context, prefix);
    ui->ComboBox_Context->setEditText(context);
}

// ---------------------------------------------------------------------------
// Advanced mode and the check-box rules

void frmLoginImpl::setAdvanced(bool advanced) {
    TVC_TRACE_METHOD();
    // A local options engine decides whether Advanced may be used at all; when it may not, the
    // mode is forced off and the button greyed, whatever was asked.
    krnOptionsEngine engine;
    if (engine.isAdvancedButton()) {
        m_Advanced = advanced;
        ui->PushButton_Advanced->setEnabled(true);
    } else {
        m_Advanced = false;
        ui->PushButton_Advanced->setEnabled(false);
    }
    ui->TabWidget_Options->setVisible(m_Advanced);
    ui->PushButton_Advanced->setText(m_Advanced ? tvcTr("&Advanced <<") : tvcTr("&Advanced >>"));
    // Without the tabs the dialog shrinks to the name and password; with them it has its full size again.
    layout()->activate();
    // With the tabs shown, the dialog grows to at least 466 by 467 and its size hint, keeping any
    // larger size the user gave; without them it keeps its width and drops to its minimum height.
    if (m_Advanced)
        resize(size().expandedTo(QSize(466, 467)).expandedTo(minimumSizeHint()));
    else
        resize(width(), minimumSizeHint().height());
}

void frmLoginImpl::CheckBox_RunScripts_toggled(bool on) {
    // The result window counts only when scripts run, and closing automatically only when the
    // result window is shown as well: with scripts on and the window off, Close automatically is
    // greyed.
    ui->CheckBox_DisplayResultWindow->setEnabled(on);
    ui->CheckBox_CloseAutomatically->setEnabled(on && ui->CheckBox_DisplayResultWindow->isChecked());
}

void frmLoginImpl::CheckBox_DisplayResultWindow_toggled(bool on) {
    ui->CheckBox_CloseAutomatically->setEnabled(on && ui->CheckBox_RunScripts->isChecked());
}

// ---------------------------------------------------------------------------
// Showing

void frmLoginImpl::setVisible(bool visible) {
    // Hiding, and showing a dialog that is already visible, go straight to the base, so the boxes
    // are refilled only on the step from hidden to shown.
    if (!visible || isVisible()) {
        frmLogin::setVisible(visible);
        return;
    }
    TVC_TRACE_METHOD();
    Guarded([&] {
        vkOverrideCursor wait(Qt::WaitCursor);
        fillDialog();
    });

    frmLogin::setVisible(true);
    // Lets the newly shown window handle its pending events before the password is put in and an
    // automatic login is queued.
    QCoreApplication::processEvents();

    // Set by the "pe" preset; a password handed over by setPasswordFromEnvironment wins over the
    // BRPassword variable.
    if (m_PasswordFromEnvironment) {
        // The password passes through here only: it must not flow on to the
        // programs this process starts later.
        if (m_HasEnvironmentPassword || TakeSecretFromEnvironment("BRPassword", m_EnvironmentPassword))
            ui->LineEdit_Password->setText(QString::fromUtf8(m_EnvironmentPassword.c_str()));
        else
            ui->LineEdit_Password->clear();
        // The held copy is wiped after use and the flag dropped, so a later showing gets a
        // password only from a new hand-over or from the variable, and an empty field otherwise.
        ZeroString(m_EnvironmentPassword);
        m_HasEnvironmentPassword = false;
    }
    // Queued rather than called, so setVisible returns and the window is on screen before the
    // login runs; m_AutoLogin comes from the "au" preset.
    if (m_AutoLogin)
        QTimer::singleShot(100, this, &frmLoginImpl::onOkClicked);
}

void frmLoginImpl::fillDialog() {
    ui->tvc_logo->setPixmap(getLanguageBanner());
    // When Advanced is allowed, the mode reached so far, by the "am" preset or an earlier showing,
    // is kept and only the button is enabled.
    const bool advancedAllowed = options()->isAdvancedButton();
    // Order matters: fillHistoryLists also applies the presets and the history defaults,
    // applyDefaults then fills in only when neither tree nor server came from those, and the DHCP
    // offers come last, so they can only fill what is still empty.
    fillHistoryLists();
    setupStartupPage();
    applyDefaults();
    applyDhcpOffers();
    if (advancedAllowed)
        ui->PushButton_Advanced->setEnabled(true);
    else
        setAdvanced(false);

    ui->LineEdit_Password->clear();
    // Focus goes to the first box still to be filled: the user name when it is empty, otherwise
    // the password that was just cleared.
    if (ui->LineEdit_UserName->currentText().isEmpty())
        ui->LineEdit_UserName->setFocus();
    else
        ui->LineEdit_Password->setFocus();
    options()->reinitUserRegister();
}

void frmLoginImpl::fillHistoryLists() {
    TVC_TRACE_METHOD();
    absLoginScript& script = options()->processLoginScriptHistory(m_LoginObject.getLoginScript());
    ui->CheckBox_RunScripts->setChecked(script.getRunScripts());
    ui->CheckBox_DisplayResultWindow->setChecked(script.getDisplayResultsWindow());
    ui->CheckBox_CloseAutomatically->setChecked(script.getCloseAutomatically());
    // setChecked emits toggled only on a change, so the handlers are called directly to set the
    // enabled states even when the boxes already held these values; RunScripts goes last because
    // it sets both dependent boxes.
    CheckBox_DisplayResultWindow_toggled(script.getDisplayResultsWindow());
    CheckBox_RunScripts_toggled(script.getRunScripts());

    {
        krnHistoryEngine history;
        fillCombo(ui->ComboBox_Server, history.getServerHistory());
        fillCombo(ui->ComboBox_Tree, history.getTreeHistory());
        fillCombo(ui->ComboBox_Context, history.getContextHistory());
        fillCombo(ui->LineEdit_UserName, history.getUserHistory());
    }
    fillCombo(ui->ComboBox_ProfileScript, options()->getProfileScriptHistory());
    fillCombo(ui->ComboBox_LoginScript, options()->getLoginScriptHistory());
    setProfileScriptString(fromUtf8(script.getProfileScript()));
    setLoginScriptString(fromUtf8(script.getLoginScript()));

    ui->checkBox_Startup->setChecked(options()->getAutomaticallyLogin());
    // Runs after the lists are filled, so a preset overrides what the history put into a box or
    // check box.
    applyLoginOptions();
}

void frmLoginImpl::applyLoginOptions() {
    TVC_TRACE_METHOD();
    absLoginHistoryEntry entry;
    // value is only called after has found the key, so operator[] never adds an entry.
    const auto has = [this](const char* key) { return m_LoginOptions.count(key) != 0; };
    const auto value = [this](const char* key) { return m_LoginOptions[key]; };
    absLoginScript& script = m_LoginObject.getLoginScript();

    // Each preset box is disabled with its browse button, so the user cannot change it, and
    // applyDefaults and the DHCP offers pass it by.
    if (has("t")) {
        entry.setTreeName(value("t"));
        ui->ComboBox_Tree->setEnabled(false);
        ui->PushButton_Trees->setEnabled(false);
    }
    if (has("s")) {
        entry.setServerName(value("s"));
        ui->ComboBox_Server->setEnabled(false);
        ui->PushButton_Servers->setEnabled(false);
    }
    const bool userPreset = has("u");
    if (userPreset) {
        entry.setUserName(value("u"));
        ui->LineEdit_UserName->setEnabled(false);
    }
    if (has("c")) {
        entry.setContextName(value("c"));
        ui->ComboBox_Context->setEnabled(false);
        ui->PushButton_Contexts->setEnabled(false);
    }
    // Any of the three run-script presets stops applyDefaults from ticking Run scripts on its own.
    m_RunScriptsPreset = has("rd") || has("rs") || has("nrs");
    // Later keys win: rs is applied after rd and nrs after rs, so rd with rs leaves scripts on and
    // rs with nrs leaves them off.
    if (has("rd"))
        ui->CheckBox_RunScripts->setChecked(false);
    if (has("cc"))
        ui->CheckBox_ClearCurrentConnections->setChecked(true);
    // Keys "2" to "5" set the script variables of the same numbers in m_LoginObject's script, from
    // which readLoginRequest copies them into each request.
    for (int number = 2; number <= 5; ++number) {
        const std::string key = std::to_string(number);
        if (has(key.c_str()))
            script.setVariable(number, value(key.c_str()));
    }
    if (has("P"))
        setProfileScriptString(fromUtf8(value("P")));
    if (has("L"))
        setLoginScriptString(fromUtf8(value("L")));
    if (has("rs"))
        ui->CheckBox_RunScripts->setChecked(true);
    if (has("nrs"))
        ui->CheckBox_RunScripts->setChecked(false);
    if (has("ca"))
        ui->CheckBox_CloseAutomatically->setChecked(true);
    if (has("nca"))
        ui->CheckBox_CloseAutomatically->setChecked(false);
    if (has("dw"))
        ui->CheckBox_DisplayResultWindow->setChecked(true);
    if (has("ndw"))
        ui->CheckBox_DisplayResultWindow->setChecked(false);
    if (has("pe"))
        m_PasswordFromEnvironment = true;
    if (has("au"))
        m_AutoLogin = true;
    if (has("am"))
        setAdvanced(true);
    // Presets are used once; a later showing takes its values from history and defaults only.
    m_LoginOptions.clear();

    CTrace::Debug("Tree=%s", entry.getTreeName().c_str());
    krnHistoryEngine history;
    // The history engine is given the preset values and returns the entry whose tree, server, user
    // and context fill the boxes below.
    entry = history.getDefaultValues(entry);
    CTrace::Debug("Tree=%s", entry.getTreeName().c_str());

    setTreeString(fromUtf8(entry.getTreeName()));
    setServerString(fromUtf8(entry.getServerName()));
    // With the clear-user-name option the box is emptied, unless the caller preset the user.
    if (options()->isClearUsername() && !userPreset)
        ui->LineEdit_UserName->setEditText(QString());
    else
        setUserNameString(fromUtf8(entry.getUserName()));
    setContextString(fromUtf8(entry.getContextName()));
}

void frmLoginImpl::applyDefaults() {
    // Defaults apply only when there is neither a tree nor a server yet; otherwise even an empty
    // context waits for the user or a DHCP offer.
    if (!ui->ComboBox_Tree->currentText().isEmpty() || !ui->ComboBox_Server->currentText().isEmpty())
        return;
    // A box that a preset locked keeps what the preset gave it.
    if (ui->ComboBox_Tree->isEnabled())
        setTreeString(fromUtf8(options()->getDefaultTree()));
    if (ui->ComboBox_Context->isEnabled())
        setContextString(fromUtf8(options()->getDefaultContext()));
    if (ui->ComboBox_Server->isEnabled())
        setServerString(fromUtf8(options()->getDefaultServer()));
    if (!m_RunScriptsPreset)
        ui->CheckBox_RunScripts->setChecked(true);
}

void frmLoginImpl::applyDhcpOffers() {
    const absDhcpInfo lease = options()->getDhcpLeaseInfo();
    const absDhcpInfo preferences = options()->getDhcpPreferences();
    if (!lease.getIsDhcpInfo())
        return;
    // Whoever answers on the network can offer anything: an offer only fills in
    // what the user sees and could have typed, never what the caller or the user
    // already gave. A box hidden with the option tabs would send the password to a
    // place the user never saw.
    const auto open = [this](const QComboBox* box) {
        // isVisibleTo works before the dialog itself is shown, so boxes on the option tabs count
        // as closed while Advanced is off.
        return box->currentText().isEmpty() && box->isEnabled() && box->isVisibleTo(this);
    };
    // A login that names a tree or a server goes there: an offered server would
    // take a tree login to itself, an offered tree a server login away to the tree.
    const bool destinationNamed =
        !ui->ComboBox_Tree->currentText().isEmpty() || !ui->ComboBox_Server->currentText().isEmpty();
    // destinationNamed is taken before either offer is applied, so it reflects only what history,
    // presets and defaults gave.
    if (!destinationNamed && lease.getIsPreferedServer() && preferences.getIsPreferedServer() &&
        open(ui->ComboBox_Server))
        setServerString(fromUtf8(lease.getPreferedServer()));
    // The context offer does not depend on a named destination; it still needs an empty, enabled
    // and visible box.
    if (lease.getIsPreferedContext() && preferences.getIsPreferedContext() && open(ui->ComboBox_Context))
        setContextString(fromUtf8(lease.getPreferedContext()));
    if (!destinationNamed && lease.getIsPreferedTree() && preferences.getIsPreferedTree() && open(ui->ComboBox_Tree))
        setTreeString(fromUtf8(lease.getPreferedTree()));
}

// ---------------------------------------------------------------------------
// The start-up page

void frmLoginImpl::setupStartupPage() {
    TVC_TRACE_METHOD();
    setupStartupPage(options()->getLoginStartupMode());
}

void frmLoginImpl::setupStartupPage(unsigned int mode) {
    // Every setup starts from profile saving off, start-up login greyed and secure storage
    // unticked; unticking profile saving fires its handler, which enables secure storage before
    // the mode decides.
    ui->checkBox_SaveProfile->setChecked(false);
    ui->checkBox_Startup->setEnabled(false);
    ui->checkBox_SecurePassSave->setEnabled(true);
    ui->checkBox_SecurePassSave->setChecked(false);

    QTabWidget* tabs = ui->TabWidget_Options;
    const int current = tabs->currentIndex();
    // All three pages are taken out first, so after the switch exactly one of them is present, or
    // none for a mode not listed, however often this runs.
    for (QWidget* page : {ui->TabPage_Startup, ui->TabPage_StartupDisabled, ui->TabPage_VOSA_Install}) {
        const int index = tabs->indexOf(page);
        if (index >= 0)
            tabs->removeTab(index);
    }

    // Removes every receiver of the button's clicked signal, including the one frmLogin connected,
    // so a press starts only the wizard of the current mode.
    const auto wireWizard = [this](void (frmLoginImpl::*slot)()) {
        disconnect(ui->pushButton_StartWizard, &QPushButton::clicked, nullptr, nullptr);
        connect(ui->pushButton_StartWizard, &QPushButton::clicked, this, slot);
    };
    const QString startup = tvcTr("Startup");
    // Mode 1 shows the start-up options; 2 and 6 show the disabled page, whose button starts the
    // login or the VOSA wizard; 3 to 5 show a page that only explains. Secure storage stays usable
    // only in mode 1 and in modes not listed.
    switch (mode) {
    case 1:
        tabs->addTab(ui->TabPage_Startup, startup);
        ui->checkBox_SecurePassSave->setEnabled(true);
        break;
    case 2:
        tabs->addTab(ui->TabPage_StartupDisabled, startup);
        ui->checkBox_SecurePassSave->setEnabled(false);
        ui->pushButton_StartWizard->setText(tvcTr("Start Lo&gin Wizard"));
        ui->textLabel_Disabled_Status->setText(
            tvcTr("It can be enabled from Tarvex Tray Icon, selecting \"System Settings\", then running the "
                  "\"Login\" Wizard page. Or, start the Wizard using the button below."));
        wireWizard(&frmLoginImpl::onStartWizardClicked);
        break;
    case 3:
        tabs->addTab(ui->TabPage_VOSA_Install, startup);
        ui->checkBox_SecurePassSave->setEnabled(false);
        ui->textLabel_VOSA_Status->setText(
            tvcTr("The Tarvex's VOSA(Vault Of Secrets Agent) package, version 1.6 or later is required and must be "
                  "installed for \"Login to Tarvex eVantry at startup\" to complete.\nPlease install it before "
                  "continuing."));
        break;
    case 4:
        tabs->addTab(ui->TabPage_VOSA_Install, startup);
        ui->checkBox_SecurePassSave->setEnabled(false);
        ui->textLabel_VOSA_Status->setText(
            tvcTr("The Tarvex's VOSA(Vault Of Secrets Agent) package, must be upgrated to version 1.6 or later for "
                  "\"Login to Tarvex eVantry at startup\" to complete.\nPlease upgrade it before continuing."));
        break;
    case 5:
        tabs->addTab(ui->TabPage_VOSA_Install, startup);
        ui->checkBox_SecurePassSave->setEnabled(false);
        ui->textLabel_VOSA_Status->setText(
            tvcTr("Integrated Login is not available for root users due to security reasons."));
        break;
    case 6:
        tabs->addTab(ui->TabPage_StartupDisabled, startup);
        ui->checkBox_SecurePassSave->setEnabled(false);
        ui->pushButton_StartWizard->setText(tvcTr("Start VOSA Wizard"));
        ui->textLabel_Disabled_Status->setText(
            tvcTr("The Tarvex's VOSA(Vault Of Secrets Agent) package is not configured. Please, configure it."));
        wireWizard(&frmLoginImpl::onStartVosaWizardClicked);
        break;
    default:
        ui->checkBox_SecurePassSave->setEnabled(true);
        break;
    }
    updateProfileButtons();
    // Removing pages shifts the indices, so the old index is restored only while it still exists.
    if (current >= 0 && current < tabs->count())
        tabs->setCurrentIndex(current);
}

void frmLoginImpl::updateProfileButtons() {
    const absLoginObject profile = options()->loadLoginProfile();
    options()->reinitUserRegister();
    // A profile counts as stored when it has a user name.
    const bool stored = !profile.getUserName().empty();
    ui->pushButton_LoadProfile->setEnabled(stored);
    // Clear greys itself once the profile is gone: the focus goes to the page's tab, never on
    // to the user name, where the next typed text would land.
    vkSetButtonEnabled(*ui->pushButton_ClearProfile, stored, *ui->TabWidget_Options);
}

// ---------------------------------------------------------------------------
// Logging in

void frmLoginImpl::checkNameLength(const std::string& name, unsigned int maximum, bool isServer) {
    TVC_TRACE_METHOD();
    // Example: a 33-byte tree name fails here with TreeNameTooLong, and logIn then puts the focus
    // on the tree box.
    if (name.size() > maximum) {
        if (isServer)
            TVC_THROW(tvcTrUtf8("Server name is too long."), krnLoginEngine::ServerNameTooLong);
        TVC_THROW(tvcTrUtf8("Tree name is too long."), krnLoginEngine::TreeNameTooLong);
    }
    std::size_t parts = 0;
    std::size_t start = 0;
    // Counts the non-empty dot-separated parts, so "a..b." has 2. Example: 128 one-letter parts
    // joined by dots make 255 bytes, pass the length check and fail on the count. A tree name of
    // at most 32 bytes can never fail the part checks.
    while (start < name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos)
            end = name.size();
        if (end > start) {
            ++parts;
            if (end - start > MaxNamePart)
                TVC_THROW(tvcTrUtf8("Server name is too long."), krnLoginEngine::ServerNameTooLong);
        }
        start = end + 1;
    }
    if (parts > MaxNameParts)
        TVC_THROW(tvcTrUtf8("Server name is too long."), krnLoginEngine::ServerNameTooLong);
}

void frmLoginImpl::showWarning(const QString& text) {
    vkMessageBox::inform(this, QMessageBox::Warning, tvcTr("Tarvex Security Message"), text);
}

void frmLoginImpl::showLoginFailedMessage() {
    showWarning(tvcTr("The system could not log you into the network.\nMake sure your name and connection "
                      "information are correct, then type your password again"));
}

void frmLoginImpl::failedWithDescription(const bcpException& e, QWidget* focus) {
    if (focus != nullptr)
        focus->setFocus();
    showWarning(fromUtf8(e.getDescription()));
    // Each failure shown this way also switches Advanced on, when allowed, bringing the tree,
    // server and context tabs into view.
    setAdvanced(true);
}

void frmLoginImpl::onOkClicked() {
    TVC_TRACE_METHOD();
    absLoginObject loginObject;
    // logIn has already shown any failure; the dialog stays open with what was typed, the password
    // included.
    if (!logIn(loginObject))
        return;

    // Logged in. What follows is bookkeeping: a failure in it is reported as
    // what it is, never as a failed login, and the remaining steps still run.
    ui->LineEdit_Password->clear();
    recordLoginHistory(loginObject);
    // SaveAutologinData takes its own copy while the request still holds the password it may store
    // in VOSA.
    SaveAutologinData(loginObject);
    // The dialog is hidden before the scripts run and the password change is offered, and closed
    // only at the end, which emits dialogClosed.
    hide();
    if (!loginObject.getServer().empty())
        emit onServerLogined(loginObject.getServer());
    runLoginScripts(loginObject);
    // The request's password is dropped only after the scripts have run with it.
    loginObject.setPassword(std::string());
    offerPasswordChange(loginObject);
    close();
}

void frmLoginImpl::readLoginRequest(absLoginObject& loginObject) {
    // The password passes through a byte array that is zero-filled right after the request takes
    // its copy.
    QByteArray password = ui->LineEdit_Password->text().toUtf8();
    loginObject.setUserName(utf8(ui->LineEdit_UserName->currentText()));
    loginObject.setPassword(password.toStdString());
    password.fill('\0');

    // The length checks come before the listable checks, and both come before the rest of the
    // request is set, so a refusal leaves loginObject with only the user and password.
    checkNameLength(utf8(ui->ComboBox_Tree->currentText()), MaxTreeName, false);
    checkNameLength(utf8(ui->ComboBox_Server->currentText()), MaxServerName, true);
    // The first box whose text isListableName refuses gets the focus, and its text goes into the
    // message; the user name is not checked here.
    for (QComboBox* name : {ui->ComboBox_Tree, ui->ComboBox_Context, ui->ComboBox_Server, ui->ComboBox_LoginScript,
                            ui->ComboBox_ProfileScript}) {
        if (!krnOptionsEngine::isListableName(utf8(name->currentText()))) {
            name->setFocus();
            TVC_THROW(krnOptionsEngine::unlistableNameMessage(utf8(name->currentText())),
                      krnLoginEngine::UnlistableName);
        }
    }

    loginObject.setTree(utf8(ui->ComboBox_Tree->currentText()));
    loginObject.setContext(utf8(ui->ComboBox_Context->currentText()));
    loginObject.setServer(utf8(ui->ComboBox_Server->currentText()));
    loginObject.setClearConnections(ui->CheckBox_ClearCurrentConnections->isChecked());
    loginObject.setAllowStartupLogin(ui->checkBox_Startup->isChecked());
    loginObject.setStorePasswordInVosa(ui->checkBox_SecurePassSave->isChecked());
    loginObject.setSaveProfile(ui->checkBox_SaveProfile->isChecked());

    absLoginScript script;
    script.setRunScripts(ui->CheckBox_RunScripts->isChecked());
    script.setDisplayResultsWindow(ui->CheckBox_DisplayResultWindow->isChecked());
    script.setCloseAutomatically(ui->CheckBox_CloseAutomatically->isChecked());
    // Script names are stored and shown as UTF-8 like every other text.
    script.setLoginScript(utf8(ui->ComboBox_LoginScript->currentText()));
    script.setProfileScript(utf8(ui->ComboBox_ProfileScript->currentText()));
    // Variables 2 to 5 come from m_LoginObject, where presets, a loaded profile and the previous
    // request put them.
    for (int number = 2; number <= 5; ++number)
        script.setVariable(number, m_LoginObject.getLoginScript().getVariable(number));
    loginObject.setLoginScript(script);
}

bool frmLoginImpl::logIn(absLoginObject& loginObject) {
    // The wait cursor goes before any message of a refusal shows.
    try {
        vkOverrideCursor wait(Qt::WaitCursor);
        readLoginRequest(loginObject);
        // The dialog keeps the request for its script variables; the password stays out of it.
        m_LoginObject = loginObject;
        m_LoginObject.setPassword(std::string());
        getguiLoginEngine()->getkrnLoginEngine()->doLoginOperation(&loginObject);
        return true;
    } catch (const frmLoginImpl::Exception& e) {
        tvcTraceException(e);
        if (e.getCode() == krnLoginEngine::ServerNameTooLong)
            ui->ComboBox_Server->setFocus();
        else if (e.getCode() == krnLoginEngine::TreeNameTooLong)
            ui->ComboBox_Tree->setFocus();
        showWarning(fromUtf8(e.getDescription()));
    } catch (const krnLoginEngine::Exception& e) {
        tvcTraceException(e);
        showLoginRefused(e);
    } catch (const bcpException& e) {
        if (e.isAssertion()) {
            // Assertions go to the exception processor without a trace and without a login
            // message.
            ProcessException(e);
            return false;
        }
        tvcTraceException(e);
        bool expired = false;
        // Any of the three expiry codes gives the expiry message, the network-busy code asks for a
        // retry, and every other code gets the general failure text.
        for (int code : PasswordExpiredCodes)
            expired = expired || e.getCode() == code;
        if (expired)
            showWarning(tvcTr("The password expired"));
        else if (e.getCode() == tvcNetworkBusyCode)
            // Another program kept the network locked: nothing is wrong with what the user typed.
            showWarning(tvcTr("The system could not log you into the network right now.\nTry again."));
        else
            showLoginFailedMessage();
    }
    return false;
}

void frmLoginImpl::showLoginRefused(const bcpException& e) {
    if (e.isAssertion()) {
        ProcessException(e);
        setAdvanced(true);
        return;
    }
    switch (e.getCode()) {
    // Each problem code puts the focus on the box it names before the engine's own description is
    // shown.
    case krnLoginEngine::ServerProblem:
        failedWithDescription(e, ui->ComboBox_Server);
        break;
    case krnLoginEngine::TreeProblem:
        failedWithDescription(e, ui->ComboBox_Tree);
        break;
    case krnLoginEngine::UserProblem:
        failedWithDescription(e, ui->LineEdit_UserName);
        break;
    // A declined login shows nothing and leaves the dialog as it was.
    case krnLoginEngine::UserDeclined:
        CTrace::Debug("User just canceled login. Do nothing");
        break;
    case krnLoginEngine::ConnectionLimit:
        showWarning(tvcTr("You are trying to log into too many stations simultaneously.\n The supervisor has "
                          "limited the number of user connections you may have."));
        break;
    default:
        failedWithDescription(e, nullptr);
        break;
    }
}

void frmLoginImpl::recordLoginHistory(const absLoginObject& loginObject) {
    Guarded([&] {
        // With history saving off nothing is recorded, script names included.
        if (!m_SaveHistory)
            return;
        vkOverrideCursor wait(Qt::WaitCursor);
        options()->saveLoginScriptHistory(loginObject.getLoginScript());
        absLoginHistoryEntry entry;
        entry.setTreeName(utf8(ui->ComboBox_Tree->currentText()));
        entry.setContextName(loginObject.getContext());
        entry.setServerName(utf8(ui->ComboBox_Server->currentText()));
        entry.setUserName(loginObject.getUserName());
        // The entry carries the login time as seconds from std::time.
        entry.setTime(static_cast<long>(std::time(nullptr)));
        krnHistoryEngine history;
        history.addLoginHistoryEntry(entry);
        options()->addProfileScriptToHistory(loginObject.getLoginScript().getProfileScript());
        options()->addLoginScriptToHistory(loginObject.getLoginScript().getLoginScript());
    });
}

void frmLoginImpl::runLoginScripts(absLoginObject& loginObject) {
    // Nothing runs while Run scripts is unticked, whatever the result-window options say.
    if (!ui->CheckBox_RunScripts->isChecked())
        return;
    tvcScriptProcessor processor;
    Guarded([&] {
        loginObject.setUseGUI(true);
        if (ui->CheckBox_DisplayResultWindow->isChecked()) {
            // With the result window, the request goes to a results form that runs modally and
            // stays in m_pResults until the next login or the dialog's end.
            frmResultsImpl* results = createResultsForm();
            results->Initialize(loginObject);
            results->hide();
            vkModal::exec(*results);
        } else {
            // The run mode is set in this process's environment and stays set for anything it
            // starts later.
            setenv("BRSCRIPT_RUN_MODE", "HIDDEN", 1);
            processor.runLoginScripts(&loginObject);
        }
    });
}

void frmLoginImpl::offerPasswordChange(const absLoginObject& loginObject) {
    Guarded([&] {
        // Only when the engine reports that a new password was asked for; the tree is the one the
        // engine reports for this tree and server.
        if (!getguiLoginEngine()->getkrnLoginEngine()->isChangePasswordRequested())
            return;
        std::string tree;
        std::string user;
        getguiLoginEngine()->getkrnLoginEngine()->getLoggedUser(loginObject.getTree(), loginObject.getServer(), tree,
                                                                user);
        changePasswordAfterLogin(tree);
    });
}

void frmLoginImpl::closeEvent(QCloseEvent* event) {
    frmLogin::closeEvent(event);
    // dialogClosed is emitted only for an accepted close, which covers Cancel, the window frame
    // and the end of a login.
    if (event->isAccepted())
        emit dialogClosed();
}

frmResultsImpl* frmLoginImpl::createResultsForm() {
    TVC_TRACE_METHOD();
    // The old form is destroyed before the new one is built; the assignment alone would build the
    // new one while the old still existed.
    m_pResults.reset();
    m_pResults = std::make_unique<frmResultsImpl>();
    return m_pResults.get();
}

void frmLoginImpl::SaveAutologinData(absLoginObject aObject) {
    TVC_TRACE_METHOD();
    // When neither VOSA nor a profile was asked for, the logged user is not even looked up.
    if (!aObject.getStorePasswordInVosa() && !aObject.getSaveProfile())
        return;
    Guarded([&] {
        std::string tree;
        std::string user;
        getguiLoginEngine()->getkrnLoginEngine()->getLoggedUser(aObject.getTree(), aObject.getServer(), tree, user);

        if (aObject.getStorePasswordInVosa()) {
            std::string password = aObject.getPassword();
            // A VOSA failure is shown but does not stop the profile from being saved below, and
            // the password copy is zeroed either way.
            try {
                getguiLoginEngine()->getkrnLoginEngine()->SavePasswordInVosa(tree, password, user);
            } catch (const tvcVOSA::Exception& e) {
                ZeroString(password);
                tvcTraceException(e);
                showWarning(tvcTr("Your password was not stored in VOSA.\n") + fromUtf8(e.getDescription()));
            }
            ZeroString(password);
        }
        if (aObject.getSaveProfile()) {
            // The message names the user as typed, while the saved profile gets the tree and user
            // name the engine reports after login.
            const std::string typedUser = aObject.getUserName();
            aObject.setTree(tree);
            aObject.setLoggedUserName(user);
            options()->saveLoginProfile(aObject);
            vkMessageBox::inform(this, QMessageBox::Information, tvcTr("Saved Profile Settings"),
                                 tvcTr("eVantry Login Profile for user \"%s\"\n has been saved for use at next "
                                       "session startup.")
                                     .replace(QStringLiteral("%s"), shortened(fromUtf8(typedUser))));
            // Load and Clear are refreshed at once, so the new profile can be loaded or cleared
            // without reopening the dialog.
            updateProfileButtons();
        }
    });
}

void frmLoginImpl::changePasswordAfterLogin(const std::string& tree) {
    TVC_TRACE_METHOD();
    QDS::qdsContext context(0);
    const absTreeList trees = QDS::getConnectedTrees();
    // The tree this login went to; the list's last tree only when that one is
    // not listed, and nothing at all without a connected tree.
    absTree target = trees.FindTree(tree);
    if (target.getTreeName().empty()) {
        if (trees.empty())
            return;
        target = trees.back();
    }
    // Made the first time it is needed: most logins never ask for a new password.
    if (!m_pChangePassForm)
        m_pChangePassForm =
            std::make_unique<frmChangePassImpl>(isguiLoginEngineAttached() ? getguiLoginEngine() : nullptr);
    m_pChangePassForm->setTree(target);
    m_pChangePassForm->setModal(true);
    m_pChangePassForm->setLanguageBanner();
    m_pChangePassForm->clearPasswords();
    vkModal::exec(*m_pChangePassForm);
}

// ---------------------------------------------------------------------------
// Side actions

void frmLoginImpl::onTreesClicked() {
    TVC_TRACE_METHOD();
    // With SLP off, the warning is shown instead of the trees form.
    if (!SLPCheck::isSLPEnabled()) {
        showSLPWarning();
        return;
    }
    Guarded([this] {
        vkOverrideCursor wait(Qt::WaitCursor);
        getguiLoginEngine()->showTreesForm();
    });
}

void frmLoginImpl::showSLPWarning() {
    // The warning is made once, as a child of this dialog, and moved to the place taken in the
    // constructor; later presses show the same window wherever the user left it.
    if (m_pSLPWarning == nullptr) {
        m_pSLPWarning = new frmSLPWarningImpl(this);
        m_pSLPWarning->move(m_SLPWarningPosition);
    }
    m_pSLPWarning->show();
}

void frmLoginImpl::onServersClicked() {
    TVC_TRACE_METHOD();
    if (!SLPCheck::isSLPEnabled()) {
        showSLPWarning();
        return;
    }
    Guarded([this] {
        vkOverrideCursor wait(Qt::WaitCursor);
        // The servers form gets the tree currently typed before it is shown.
        getguiLoginEngine()->getfrmServersImpl()->setTreeName(utf8(ui->ComboBox_Tree->currentText()));
        getguiLoginEngine()->showServersForm();
    });
}

void frmLoginImpl::onContextClicked() {
    TVC_TRACE_METHOD();
    try {
        vkOverrideCursor wait(Qt::WaitCursor);
        // An empty tree is refused here with this dialog's own message; frmContextImpl resolves
        // and probes a named tree when it shows.
        if (ui->ComboBox_Tree->currentText().isEmpty())
            TVC_THROW("You didn't specify a tree name", 0);
        getguiLoginEngine()->getfrmContextImpl()->setTreeName(ui->ComboBox_Tree->currentText());
        getguiLoginEngine()->showContextForm();
    } catch (const frmLoginImpl::Exception&) {
        showWarning(tvcTr("You didn't specify a tree name."));
    } catch (const bcpException& e) {
        ProcessException(e);
    }
}

void frmLoginImpl::PushButton_Variables_Clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        vkOverrideCursor wait(Qt::WaitCursor);
        // The variables form is filled from m_LoginObject each time it opens.
        frmVariablesImpl* variables = getguiLoginEngine()->getfrmVariablesImpl();
        const absLoginScript& script = m_LoginObject.getLoginScript();
        variables->setVariable2(fromUtf8(script.getVariable2()));
        variables->setVariable3(fromUtf8(script.getVariable3()));
        variables->setVariable4(fromUtf8(script.getVariable4()));
        variables->setVariable5(fromUtf8(script.getVariable5()));
        getguiLoginEngine()->showVariablesForm();
    });
}

void frmLoginImpl::slotProcessLDAP() {
    TVC_TRACE_METHOD();
    const QString userName = ui->LineEdit_UserName->currentText();
    // An empty user name does no lookup.
    if (userName.isEmpty())
        return;
    // A lookup that fails (no directory server, say) must not end the
    // program: the user can still type the context.
    Guarded([&] {
        tvcLdap ldap;
        const std::list<absConnection> records = ldap.findContextNameFromObject(utf8(userName));
        if (records.empty())
            return;
        // One match fills the tree, unless it is "UNDEFINED TREE", and the context at once; the
        // context goes in as found, without setContextString's prefix stripping.
        if (records.size() == 1) {
            const absConnection& record = records.front();
            if (record.getTree() != "UNDEFINED TREE")
                setTreeString(fromUtf8(record.getTree()));
            ui->ComboBox_Context->setEditText(fromUtf8(record.getContext()));
            return;
        }
        // Several matches go to the context chooser: it gets the records, and its list is emptied
        // and refilled with one row per context, in record order.
        frmSelectContextImpl* chooser = getguiLoginEngine()->getfrmSelectContextImpl();
        QTreeWidget* list = chooser->findChild<QTreeWidget*>(QStringLiteral("listView_Context"));
        // A chooser without its list is thrown with the assertion code.
        if (list == nullptr)
            TVC_THROW("Assertion: listView_Context != __null", bcpException::AssertionCode);
        list->clear();
        chooser->setContextList(records);
        for (const absConnection& record : records) {
            auto* item = new QTreeWidgetItem(list);
            item->setText(0, fromUtf8(record.getContext()));
        }
        chooser->show();
    });
}

void frmLoginImpl::onLoadProfileClicked() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        const absLoginObject profile = options()->loadLoginProfile();
        const absLoginScript& script = profile.getLoginScript();
        options()->reinitUserRegister();

        setUserNameString(fromUtf8(profile.getUserName()));
        setTreeString(fromUtf8(profile.getTree()));
        setServerString(fromUtf8(profile.getServer()));
        setContextString(fromUtf8(profile.getContext()));
        ui->checkBox_Startup->setChecked(profile.getAllowStartupLogin());

        ui->CheckBox_RunScripts->setChecked(script.getRunScripts());
        ui->CheckBox_DisplayResultWindow->setChecked(script.getDisplayResultsWindow());
        ui->CheckBox_CloseAutomatically->setChecked(script.getCloseAutomatically());
        // Only the result-window handler is called directly; the Run scripts handler runs only
        // when setChecked changes that box and emits toggled.
        CheckBox_DisplayResultWindow_toggled(script.getDisplayResultsWindow());

        setProfileScriptString(fromUtf8(script.getProfileScript()));
        setLoginScriptString(fromUtf8(script.getLoginScript()));
        // Variables 2 to 5 go into m_LoginObject, from which the next request and the variables
        // form take them.
        for (int number = 2; number <= 5; ++number)
            m_LoginObject.getLoginScript().setVariable(number, script.getVariable(number));
    });
}

void frmLoginImpl::onClearProfileClicked() {
    TVC_TRACE_METHOD();
    const QString text = tvcTr("Delete eVantry Login Profile for user \"%s\".")
                             .replace(QStringLiteral("%s"), shortened(ui->LineEdit_UserName->currentText()));
    enum { Delete = 1, Cancel = 0 };
    int answer = Cancel;
    {
        // The arrow cursor holds only while the question is open; the block ends before any
        // profile work.
        vkOverrideCursor arrow(Qt::ArrowCursor);
        vkMessageBox box(QMessageBox::Question, tvcTr("Delete Profile Settings"), text, this);
        QAbstractButton* deleteButton = box.addAnswer(tvcTr("&Delete"), Delete);
        box.addAnswer(tvcTr("&Cancel"), Cancel);
        // Delete is the default button, so Return confirms the deletion.
        box.setDefaultButton(static_cast<QPushButton*>(deleteButton));
        answer = box.ask(Cancel);
    }
    if (answer == Delete) {
        Guarded([this] {
            options()->reinitUserRegister();
            options()->deleteLoginProfile();
        });
    }
    // The buttons are refreshed whatever the answer, so they match the stored profile even after a
    // failed deletion.
    Guarded([this] { updateProfileButtons(); });
}

void frmLoginImpl::onSaveLoginProfile_toggled(bool on) {
    TVC_TRACE_METHOD();
    // Saving a profile always stores the password securely: that box is ticked and locked, and the
    // start-up login option is enabled only while a profile is saved.
    if (on) {
        ui->checkBox_SecurePassSave->setChecked(true);
        ui->checkBox_SecurePassSave->setEnabled(false);
        ui->checkBox_Startup->setEnabled(true);
    } else {
        ui->checkBox_Startup->setEnabled(false);
        ui->checkBox_SecurePassSave->setEnabled(true);
    }
}

void frmLoginImpl::startConfigurationTool(const std::string& module) {
    // Runs the system's /sbin/qonf2 through the privileged launcher with the wizard module as its
    // argument; a launch failure is handled by Guarded.
    Guarded([&] { vkPrivilegedLauncher::Start({tvcSystemPath("/sbin/qonf2"), module}); });
}

void frmLoginImpl::onStartWizardClicked() {
    TVC_TRACE_METHOD();
    startConfigurationTool("tarvex-client");
}

void frmLoginImpl::onStartVosaWizardClicked() {
    TVC_TRACE_METHOD();
    bool installed = false;
    try {
        CommandEx rpm;
        // rpm -q exits with 0 only when the package is installed; any other result, or an
        // exception from running the command, counts as missing.
        installed = rpm.Execute({"rpm", "-q", "qonf2-VOSA"}) == 0;
    } catch (const bcpException& e) {
        // No package manager: the module cannot be there either.
        tvcTraceException(e);
    }
    if (!installed) {
        showWarning(tvcTr("You don't have qonf2-VOSA package. Please,install it to configure VOSA."));
        return;
    }
    startConfigurationTool("VOSA");
    // The login dialog closes once the launch has been started, which emits dialogClosed.
    close();
}

void frmLoginImpl::PushButton_Advanced_Clicked() {
    TVC_TRACE_METHOD();
    // Toggles the mode; when Advanced is not allowed, setAdvanced keeps it off.
    setAdvanced(!m_Advanced);
}

void frmLoginImpl::PushButton_Cancel_Clicked() {
    TVC_TRACE_METHOD();
    // The close goes through closeEvent, which emits dialogClosed when it is accepted.
    close();
}
