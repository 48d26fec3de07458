#pragma once

#include "qStringPrinter.h"
#include "simnetFixture.h"
#include "vkModal.h"

#include <QDialog>
#include <QString>

#include <ostream>
#include <string>

namespace tvctest {

// A simulated workstation on the project's sample network (trees ACME and
// GLOBEX, servers ACME-FS1, ACME-FS2 and GLOBEX-SRV), with a private home folder.
class BrowseWorkstation {
public:
    BrowseWorkstation();

    SimNet& net() { return m_net; }

    // Logs the workstation in through the login engine, as the login dialog would.
    void login(const std::string& user, const std::string& context, const std::string& password,
               const std::string& tree, const std::string& server);
    // Alice to ACME, Grace to GLOBEX and, without a tree, the Acme administrator to ACME-FS2.
    void loginEveryone();

private:
    SimNet m_net;
    TempDir m_home;
    ScopedEnv m_homeEnv;
};

// What the error dialog showed, as the user saw it.
struct ShownError {
    int count = 0;
    int code = 0;
    std::string description;
    QWidget* parent = nullptr;
    bool arrowCursor = false; // the cursor over the dialog was the arrow
};

// Answers every error dialog with OK and records what it showed.
class ErrorDialogWatch {
public:
    ErrorDialogWatch();
    ErrorDialogWatch(const ErrorDialogWatch&) = delete;
    ErrorDialogWatch& operator=(const ErrorDialogWatch&) = delete;
    const ShownError& shown() const { return m_shown; }

private:
    ShownError m_shown;
    vkModal::ScopedAnswer m_answer;
};

} // namespace tvctest
