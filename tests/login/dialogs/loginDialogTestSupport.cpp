/*
 * Implements the helpers the login dialog tests share: ModalWatch, which answers and records the
 * modal dialogs the code under test opens, and LoginDialogFixture, which drives the login dialog
 * of a GUI login engine through its named child widgets. ModalWatch passes its answer method to a
 * vkModal::ScopedAnswer, so each modal handed over while the watch lives goes through answer, is
 * recorded in m_shown in the order it appeared, and is then closed. Button texts queued with
 * pressNext are consumed one per message box, in the order the boxes appear. The fixture attaches
 * its options engine before it takes the engine's login dialog. It also writes administrator
 * settings under the workstation's system directory and can log in through a second engine.
 */
#include "loginDialogTestSupport.h"

#include "frmExceptionImpl.h"
#include "krnLoginEngine.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tvctest {

// The lambda captures this. m_answer is the last member declared, so m_shown and m_presses are
// built before any dialog can reach answer.
ModalWatch::ModalWatch() : m_answer([this](QDialog& dialog) { answer(dialog); }) {}

// Keeps the order the dialogs were shown in. An error dialog contributes its exception's
// description; a dialog of another class contributes an empty string.
std::vector<std::string> ModalWatch::texts() const {
    std::vector<std::string> result;
    for (const ShownDialog& shown : m_shown)
        result.push_back(shown.text);
    return result;
}

// The error dialog is always accepted after its exception's description and code are recorded; no
// queued press is used for it.
void ModalWatch::answer(QDialog& dialog) {
    ShownDialog shown;
    shown.caption = dialog.windowTitle().toStdString();
    if (auto* error = dynamic_cast<frmExceptionImpl*>(&dialog)) {
        shown.kind = "error";
        shown.text = error->getException().getDescription();
        shown.code = error->getException().getCode();
        m_shown.push_back(shown);
        dialog.accept();
        return;
    }
    if (auto* box = dynamic_cast<QMessageBox*>(&dialog)) {
        shown.kind = "box";
        shown.text = box->text().toStdString();
        QAbstractButton* press = nullptr;
        // An empty queue leaves wanted empty, which matches the first button. A queued text is
        // consumed even when no button carries it, and the box is then rejected. Example: queue
        // {"No"} with buttons Yes and No records both texts, clicks No and leaves the queue empty.
        const QString wanted = m_presses.empty() ? QString() : m_presses.front();
        if (!m_presses.empty())
            m_presses.pop_front();
        // Every button text is recorded even after a match; press keeps only the first button that
        // matches.
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons.push_back(button->text().toStdString());
            if (press == nullptr && (wanted.isEmpty() || button->text() == wanted))
                press = button;
        }
        m_shown.push_back(shown);
        if (press != nullptr)
            press->click();
        else
            box->reject();
        return;
    }
    // Any other dialog is recorded only by its class name and rejected.
    shown.kind = dialog.metaObject()->className();
    m_shown.push_back(shown);
    dialog.reject();
}

// The options engine is attached first; only then is the engine asked for its login dialog.
LoginDialogFixture::LoginDialogFixture() {
    engine.setkrnOptionsEngine(&options);
    dialog = engine.getfrmLoginImpl();
}

// Only hides the dialog; nothing is deleted here.
LoginDialogFixture::~LoginDialogFixture() {
    dialog->hide();
}

// Each of these three looks the widget up by object name. A wrong name throws std::runtime_error
// from widget instead of giving a default value.
QString LoginDialogFixture::text(const char* comboName) const {
    return widget<QComboBox>(comboName)->currentText();
}

bool LoginDialogFixture::checked(const char* name) const {
    return widget<QCheckBox>(name)->isChecked();
}

bool LoginDialogFixture::enabled(const char* name) const {
    return widget<QWidget>(name)->isEnabled();
}

void LoginDialogFixture::type(const std::string& user, const std::string& password, const std::string& tree,
                              const std::string& context, const std::string& server) {
    // A locked box keeps what the preset put there: the user cannot type into it.
    const auto typeInto = [](QComboBox* combo, const std::string& value) {
        if (!combo->isEnabled())
            return;
        // Clearing first makes the typed value replace the preset text instead of being appended
        // to it.
        combo->setEditText(QString());
        QTest::keyClicks(combo->lineEdit(), QString::fromStdString(value));
    };
    typeInto(widget<QComboBox>("LineEdit_UserName"), user);
    // The password is a plain line edit, not a combo box, and it is typed into even when disabled.
    auto* passwordBox = widget<QLineEdit>("LineEdit_Password");
    passwordBox->clear();
    QTest::keyClicks(passwordBox, QString::fromStdString(password));
    typeInto(widget<QComboBox>("ComboBox_Tree"), tree);
    typeInto(widget<QComboBox>("ComboBox_Context"), context);
    typeInto(widget<QComboBox>("ComboBox_Server"), server);
}

void LoginDialogFixture::pressOk() {
    QTest::mouseClick(widget<QPushButton>("PushButton_Ok"), Qt::LeftButton);
}

void LoginDialogFixture::systemSetting(const std::string& file, const std::string& line) {
    // The three directories are made one level at a time under the workstation's root. An error
    // such as an existing directory is ignored.
    const std::string directory = station.net().path("/etc/opt/tarvex/tvc");
    ::mkdir(station.net().path("/etc/opt").c_str(), 0755);
    ::mkdir(station.net().path("/etc/opt/tarvex").c_str(), 0755);
    ::mkdir(directory.c_str(), 0755);
    const std::string path = directory + "/" + file;
    // Appends the line after whatever the file already holds, so several settings can build up in
    // one file.
    const std::string before = pathExists(path) ? readFile(path) : std::string();
    writeFile(path, before + line + "\n");
}

void LoginDialogFixture::loginElsewhere(const std::string& user, const std::string& context,
                                        const std::string& password, const std::string& tree,
                                        const std::string& server) {
    // A separate engine and request, not the fixture's GUI engine, so the fixture's dialog takes
    // no part in this login.
    krnLoginEngine other;
    absLoginObject request;
    request.setUserName(user);
    request.setContext(context);
    request.setPassword(password);
    request.setTree(tree);
    request.setServer(server);
    other.doLoginOperation(&request);
}

// User files sit under the simulated workstation's home, in .tarvex/tvc.
std::string LoginDialogFixture::userFile(const std::string& name) const {
    return station.home() + "/.tarvex/tvc/" + name;
}

} // namespace tvctest
