/*
 * Test helpers for the mapping tests: a workstation whose HOME is a private folder, a child
 * process parked in a directory, a program placed first on PATH that logs each run, and a script
 * that answers modal dialogs. MappingWorkstation logs in and maps through the same engine and SDK
 * calls the product uses, and reads mappings back from the simulated store. A FakeProgram run
 * reaches the test only through files in its log folder: each is written under a ".part" name and
 * renamed once complete, so readers never see half a run. ModalScript installs a vkModal handler
 * that records each dialog as a SeenDialog before pressing a button or rejecting it.
 */
#include "mappingTestSupport.h"

#include "BRSdk.h"
#include "absLoginObject.h"
#include "bcpConnection2.h"
#include "frmExceptionImpl.h"
#include "krnLoginEngine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tvctest {

// m_home is declared before m_homeEnv, so its path already exists when HOME is set; swapping the
// two members would read an unconstructed TempDir.
MappingWorkstation::MappingWorkstation() : m_homeEnv("HOME", m_home.path().c_str()) {}

// The server is left empty, so only the tree identity is established, as a login through the
// dialog without a server choice.
void MappingWorkstation::loginAlice() {
    absLoginObject object;
    object.setUserName("alice");
    object.setContext("Sales.Acme");
    object.setPassword("alice-pw");
    object.setTree("ACME");
    object.setServer("");
    krnLoginEngine engine;
    engine.doLoginOperation(&object);
}

// Opens a connection of its own to FS1 and logs in with the full name, bypassing the map dialog;
// the ASSERT returns only from this helper, printing the local path when BRSetDriveBase2 reports
// anything but 0.
void MappingWorkstation::mapDirectly(const std::string& localPath, const std::string& remotePath) {
    BCP::bcpConnection2 connection(0, 0);
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    connection.LoginToFileServer("alice.Sales.Acme", "alice-pw");
    ASSERT_EQ(BRSetDriveBase2(localPath.c_str(), connection.getConnHandle(), 0, remotePath.c_str(), 0), 0) << localPath;
}

// Rows follow the id column of the store's mappings table; an empty table gives an empty vector.
std::vector<std::string> MappingWorkstation::mappedLinks() {
    std::vector<std::string> links;
    for (const simnet::Row& row : m_net.store().query("SELECT local_path FROM mappings ORDER BY id"))
        links.push_back(row.text(0));
    return links;
}

BusyChild::BusyChild(const std::string& workingDirectory) {
    // The child only changes directory and pauses until a signal ends it; if chdir fails it leaves
    // with status 3, which waitKilled reports as false. _exit skips the parent's exit handlers in
    // the copied process.
    m_pid = ::fork();
    if (m_pid == 0) {
        if (::chdir(workingDirectory.c_str()) != 0)
            _exit(3);
        for (;;)
            ::pause();
    }
    // Wait until the child stands in the folder, so that a scan finds it.
    char wanted[PATH_MAX];
    // /proc/<pid>/cwd holds the resolved path, so the comparison uses realpath's answer; when
    // realpath fails the path as given is compared instead.
    const std::string target = ::realpath(workingDirectory.c_str(), wanted) ? wanted : workingDirectory;
    const std::string link = "/proc/" + std::to_string(m_pid) + "/cwd";
    // Polls 500 times at 2 ms, about one second, then records a non-fatal failure; the pid is
    // still kept, so the destructor kills and reaps the child anyway.
    for (int i = 0; i < 500; ++i) {
        char buffer[PATH_MAX];
        // readlink does not append a NUL, so the string is built from exactly n bytes.
        const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
        if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the child did not reach " << workingDirectory;
}

// m_pid > 0 excludes a failed fork (-1), and a child already reaped by waitKilled is not signalled
// again.
BusyChild::~BusyChild() {
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

// Non-blocking waits for about one second; once the child is reaped the loop no longer runs, so a
// later call returns false at once.
bool BusyChild::waitKilled() {
    for (int i = 0; i < 500 && !m_reaped; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

namespace {
// An unset PATH falls back to "/usr/bin:/bin" so the shell script can still find sleep and mv.
std::string withFolderFirst(const std::string& folder) {
    const char* path = std::getenv("PATH");
    return folder + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}
} // namespace

// m_dir is declared first, so m_log and the PATH value are built from an existing folder.
FakeProgram::FakeProgram(const std::string& name, int sleepSeconds, int exitStatus)
    : m_log(m_dir.file("runs")), m_path("PATH", withFolderFirst(m_dir.path()).c_str()) {
    ::mkdir(m_log.c_str(), 0755);
    const std::string script = m_dir.file(name);
    // Each run writes its arguments, NUL-terminated, into a file of its own.
    writeFile(script, "#!/bin/sh\nexec >/dev/null 2>&1\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + m_log +
                          "/run.$$.part'; done\n: >> '" + m_log + "/run.$$.part'\nmv '" + m_log + "/run.$$.part' '" +
                          m_log + "/run.$$'\nsleep " + std::to_string(sleepSeconds) + "\nexit " +
                          std::to_string(exitStatus) + "\n");
    ::chmod(script.c_str(), 0755);
}

// Only finished runs count: "run.42" has extension ".42", while "run.42.part" has ".part" and is
// skipped.
int FakeProgram::runs() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_log))
        count += entry.path().extension() != ".part" ? 1 : 0;
    return count;
}

bool FakeProgram::ran() const {
    return runs() > 0;
}

// Waits up to 2500 × 2 ms = 5 s for a finished run; with several runs the directory order decides
// which one is read, and with none the result is empty.
std::vector<std::string> FakeProgram::arguments() const {
    for (int i = 0; i < 2500 && !ran(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<std::string> args;
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(m_log)) {
        if (entry.path().extension() != ".part") {
            text = readFile(entry.path().string());
            break;
        }
    }
    // Each argument ends in a NUL, so "a\0\0b\0" splits into {"a", "", "b"}; bytes after the last
    // NUL are dropped.
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        args.push_back(text.substr(start, end - start));
    return args;
}

// The handler captures this; ModalScript cannot be copied, and m_answer is declared last, so the
// answer queue and the seen list exist before the handler can run.
ModalScript::ModalScript(std::deque<std::string> answers)
    : m_answers(std::move(answers)), m_answer([this](QDialog& dialog) {
          SeenDialog seen;
          // With no override cursor set, arrowCursor stays false.
          const QCursor* cursor = QApplication::overrideCursor();
          seen.arrowCursor = cursor != nullptr && cursor->shape() == Qt::ArrowCursor;
          seen.caption = dialog.windowTitle();
          // The error dialog consumes no answer from the script; its OK button is found by object
          // name.
          if (auto* error = dynamic_cast<frmExceptionImpl*>(&dialog)) {
              seen.kind = "error";
              seen.text = QString::fromStdString(error->getException().getDescription());
              seen.code = error->getException().getCode();
              m_seen.push_back(seen);
              error->findChild<QPushButton*>("PushButton_Ok")->click();
              return;
          }
          auto* box = dynamic_cast<QMessageBox*>(&dialog);
          seen.kind = box != nullptr ? "box" : dialog.metaObject()->className();
          QList<QAbstractButton*> buttons;
          if (box != nullptr) {
              seen.text = box->text();
              buttons = box->buttons();
              if (box->defaultButton() != nullptr)
                  seen.defaultButton = box->defaultButton()->text();
          }
          for (QAbstractButton* button : buttons)
              seen.buttons << button->text();
          m_seen.push_back(seen);
          // An exhausted script counts as "<escape>". The answer is consumed even when no button
          // matches, and matching is on exact text, mnemonic included, such as "&OK".
          const std::string answer = m_answers.empty() ? std::string("<escape>") : m_answers.front();
          if (!m_answers.empty())
              m_answers.pop_front();
          for (QAbstractButton* button : buttons) {
              if (button->text().toStdString() == answer) {
                  button->click();
                  return;
              }
          }
          // Dialogs other than message boxes collect no buttons, so any answer but "<escape>" for
          // them adds a failure before the dialog is rejected.
          if (answer != "<escape>")
              ADD_FAILURE() << "no button " << answer << " on " << seen.text.toStdString();
          dialog.reject();
      }) {}

} // namespace tvctest
