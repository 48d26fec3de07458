#pragma once

#include "qStringPrinter.h"
#include "simnetFixture.h"
#include "tvcTestSupport.h"
#include "vkModal.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvctest {

// A simulated workstation on the default network with a private home folder
// (the map dialog's default location) and a folder for further links.
class MappingWorkstation {
public:
    MappingWorkstation();

    SimNet& net() { return m_net; }
    const std::string& home() const { return m_home.path(); }
    // Logs the workstation in to tree ACME as alice, as the login dialog would.
    void loginAlice();
    // Maps a directory ("DATA:public") of FS1 at the local path through the SDK, as alice.
    void mapDirectly(const std::string& localPath, const std::string& remotePath);
    // The local paths of the workstation's mappings, in the SDK's order.
    std::vector<std::string> mappedLinks();

private:
    SimNet m_net;
    TempDir m_home;
    ScopedEnv m_homeEnv;
};

// A child process that sleeps with its working directory in a folder until it
// is killed; reaped when the object goes.
class BusyChild {
public:
    explicit BusyChild(const std::string& workingDirectory);
    ~BusyChild();
    BusyChild(const BusyChild&) = delete;
    BusyChild& operator=(const BusyChild&) = delete;

    pid_t pid() const { return m_pid; }
    // Waits (briefly) for the child to end; true when it ended by SIGKILL.
    bool waitKilled();

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};

// A program put first on PATH for the object's lifetime that records the
// arguments of each run, sleeps a while and exits with the status given.
class FakeProgram {
public:
    explicit FakeProgram(const std::string& name, int sleepSeconds = 0, int exitStatus = 0);
    // The arguments of a run, once one has written them (waits up to 5 s).
    std::vector<std::string> arguments() const;
    bool ran() const;
    // How many runs have written their arguments so far.
    int runs() const;

private:
    TempDir m_dir;
    std::string m_log;
    ScopedEnv m_path;
};

// One modal dialog as the user saw it.
struct SeenDialog {
    std::string kind; // "error" for the error dialog, "box" for a message box, else the class name
    QString caption;
    QString text;
    QStringList buttons;
    QString defaultButton;
    int code = 0; // the error dialog's code
    bool arrowCursor = false;
};

// Answers the modal dialogs in turn: each answer is a button text to press,
// or "<escape>" to close the dialog without a button. The error dialog is
// answered with OK whatever the script says next. Dialogs past the script are
// closed without a button.
class ModalScript {
public:
    explicit ModalScript(std::deque<std::string> answers = {});
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    const std::vector<SeenDialog>& seen() const { return m_seen; }

private:
    std::deque<std::string> m_answers;
    std::vector<SeenDialog> m_seen;
    vkModal::ScopedAnswer m_answer;
};

} // namespace tvctest
