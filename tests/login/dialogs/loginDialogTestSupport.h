#pragma once

#include "frmLoginImpl.h"
#include "guiLoginEngine.h"
#include "krnOptionsEngine.h"
#include "loginTestSupport.h"
#include "vkModal.h"

#include <QDialog>
#include <QString>

#include <deque>
#include <string>
#include <vector>

namespace tvctest {

// Every modal dialog the code under test opened, as the user saw it.
struct ShownDialog {
    std::string kind; // "box" (message box), "error" (error dialog) or the class of another dialog
    std::string caption;
    std::string text;
    int code = 0; // the error dialog's exception code
    std::vector<std::string> buttons;
};

// Answers the modal dialogs: a message box with the button whose text is next
// in the queue (its first button when the queue is empty), the error dialog
// with OK. Records each one.
class ModalWatch {
public:
    ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    void pressNext(const QString& buttonText) { m_presses.push_back(buttonText); }
    const std::vector<ShownDialog>& shown() const { return m_shown; }
    std::vector<std::string> texts() const;
    void clear() { m_shown.clear(); }

private:
    void answer(QDialog& dialog);

    std::vector<ShownDialog> m_shown;
    std::deque<QString> m_presses;
    vkModal::ScopedAnswer m_answer;
};

// A login dialog of a GUI login engine on a fresh simulated workstation, with
// the options engine attached as the programs attach it.
class LoginDialogFixture {
public:
    LoginDialogFixture();
    ~LoginDialogFixture();

    template <class W> W* widget(const char* name) const {
        W* found = dialog->findChild<W*>(QString::fromLatin1(name));
        if (found == nullptr)
            throw std::runtime_error(std::string("no widget ") + name);
        return found;
    }
    QString text(const char* comboName) const;
    bool checked(const char* name) const;
    bool enabled(const char* name) const;
    // Types into the dialog the way a user does, one box after the other; locked boxes stay as they are.
    void type(const std::string& user, const std::string& password, const std::string& tree, const std::string& context,
              const std::string& server);
    void pressOk();
    // An administrator's setting in a system file ("login.conf", "protocol.conf").
    void systemSetting(const std::string& file, const std::string& line);
    // Logs in through a business engine of its own, as another program would have.
    void loginElsewhere(const std::string& user, const std::string& context, const std::string& password,
                        const std::string& tree, const std::string& server);
    std::string userFile(const std::string& name) const;

    LoginWorkstation station;
    ModalWatch modal;
    krnOptionsEngine options;
    guiLoginEngine engine;
    frmLoginImpl* dialog = nullptr;
};

} // namespace tvctest
