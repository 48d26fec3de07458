/*
 * Runs the login scripts in the window's console and follows them through a System V semaphore
 * set. Initialize builds the command line and environment with the script processor, publishes the
 * set's key and starts the wrapper. A timer then takes pause, pause-over and finished requests,
 * one per poll. The buttons answer by posting Continue or Closed. When the console is destroyed,
 * the poll stops, the set is removed and the window closes.
 */
#include "frmResultsImpl.h"

#include "tvcConventions.h"
#include "tvcScriptProcessor.h"
#include "tvcStringUtils.h"
#include "tvcSystemPath.h"
#include "ui_frmResults.h"

#include <QCloseEvent>
#include <QTimer>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

const char* const WaitingWrapper = "/opt/tarvex/tvc/bin/lscript/run_script_and_wait.sh";
const char* const ClosingWrapper = "/opt/tarvex/tvc/bin/lscript/run_script_no_wait.sh";
// One semaphore for each value of Semaphore, Continue through HiddenInput.
const int SemaphoreCount = 6;
// With process id 4000 and no first key set, the keys tried run from 4000 to 5000.
const int KeysToTry = 1001;

} // namespace

frmResultsImpl::frmResultsImpl() : frmResults(nullptr), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    m_PollInterval = 400;
    connect(ui->simpleConsole, &SimpleConsole::consoleDestroyedSignal, this, &frmResultsImpl::consoleDestroyed);
    connect(ui->simpleConsole, &SimpleConsole::keyPressedSignal, this, &frmResultsImpl::keyPressed);
    // Starts with Close shown and Continue hidden.
    setPauseMode(false);
    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(QStringLiteral("timer"));
    // The timer is not started here; Initialize starts it only when a set was created.
    connect(m_pTimer, &QTimer::timeout, this, &frmResultsImpl::onPauseCheck);
}

frmResultsImpl::~frmResultsImpl() {
    TVC_TRACE_METHOD();
    // A runner still waiting on the set gives up once the set is gone.
    removeSemaphoreSet();
}

// A path made only of ASCII letters, digits and the listed characters passes through unchanged.
// Any other path is single-quoted, and each quote inside becomes '\'': for example, /opt/a b
// becomes '/opt/a b'. An empty path becomes ''.
QString frmResultsImpl::shellWord(const std::string& path) {
    const QString text = QString::fromStdString(path);
    static const QString plain = QStringLiteral("/._-+,=:@%");
    bool safe = !text.isEmpty();
    for (const QChar c : text)
        safe = safe && (c.isLetterOrNumber() || plain.contains(c)) && c.unicode() < 128;
    if (safe)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

void frmResultsImpl::Initialize(absLoginObject aObject) {
    TVC_TRACE_METHOD();
    // Close stays disabled until the scripts report that they have finished or the console goes
    // away.
    setFinishMode(false);

    tvcScriptProcessor processor;
    aObject.TraceDump();
    const std::string line = processor.getExecutableString(&aObject);
    std::map<std::string, std::string> childEnvironment = processor.getScriptEnvironment(&aObject);
    // The password is cleared in this by-value copy once the command line and environment are
    // built from it.
    aObject.setPassword(std::string());

    setenv("TVC_SCRIPT_APPLICATION", line.c_str(), 1);
    // Drops a set left from an earlier run before a new key is searched for.
    removeSemaphoreSet();
    if (CreateSemID()) {
        // GUI mode with a key only when a set exists; otherwise the scripts are told to run
        // HIDDEN, with no pause handshakes.
        setenv("BRSCRIPT_RUN_MODE", "GUI", 1);
        setenv("BRSCRIPT_PAUSE_KEY", std::to_string(m_SemKey).c_str(), 1);
        m_pTimer->start(m_PollInterval);
    } else {
        setenv("BRSCRIPT_RUN_MODE", "HIDDEN", 1);
    }

    // Scripts that close automatically get the wrapper that does not wait.
    const char* wrapper = aObject.getLoginScript().getCloseAutomatically() ? ClosingWrapper : WaitingWrapper;
    ui->simpleConsole->runCommand(shellWord(tvcSystemPath(wrapper)), childEnvironment);
    // The values are overwritten once the console has been handed the environment, so no copy
    // stays in this map.
    for (auto& variable : childEnvironment)
        ZeroString(variable.second);
}

bool frmResultsImpl::CreateSemID() {
    TVC_TRACE_METHOD();
    m_SemKey = m_FirstSemKey != 0 ? m_FirstSemKey : static_cast<int>(getpid());
    for (int attempt = 0; attempt < KeysToTry; ++attempt) {
        // Only this user's processes may take part in the run's handshakes.
        m_SemID = semget(static_cast<key_t>(m_SemKey), SemaphoreCount, IPC_CREAT | IPC_EXCL | 0600);
        if (m_SemID >= 0)
            return true;
        ++m_SemKey;
    }
    CTrace::Warning("No semaphore set could be created; the scripts run without pauses");
    return false;
}

void frmResultsImpl::removeSemaphoreSet() {
    if (m_SemID < 0)
        return;
    // Resetting the id makes a second call a no-op, since both consoleDestroyed and the destructor
    // call this.
    semctl(m_SemID, 0, IPC_RMID);
    m_SemID = -1;
}

bool frmResultsImpl::takeSemaphore(Semaphore number) {
    if (m_SemID < 0)
        return false;
    // IPC_NOWAIT makes semop fail at once when the count is 0, instead of blocking the GUI thread.
    sembuf operation{static_cast<unsigned short>(number), -1, IPC_NOWAIT};
    return semop(m_SemID, &operation, 1) == 0;
}

void frmResultsImpl::postSemaphore(Semaphore number) {
    if (m_SemID < 0)
        return;
    // Adding 1 releases a runner waiting on this semaphore.
    sembuf operation{static_cast<unsigned short>(number), 1, 0};
    semop(m_SemID, &operation, 1);
}

void frmResultsImpl::onPauseCheck() {
    TVC_TRACE_METHOD();
    // While paused, only PauseOver is taken; Pause and Finished stay counted for later polls.
    if (m_PauseMode) {
        if (takeSemaphore(PauseOver))
            setPauseMode(false);
        return;
    }
    // A pause request is seen before the end of the scripts; one change per poll.
    if (takeSemaphore(Pause)) {
        setPauseMode(true);
        return;
    }
    if (takeSemaphore(Finished))
        setFinishMode(true);
}

void frmResultsImpl::setPauseMode(bool pause) {
    if (pause) {
        ui->pushButton_close->hide();
        ui->pushButton_Continue->show();
    } else {
        ui->pushButton_Continue->hide();
        ui->pushButton_close->show();
    }
    m_PauseMode = pause;
}

void frmResultsImpl::setFinishMode(bool finish) {
    // The finish state lives in the enabled state of Close, which getFinishMode reads back.
    ui->pushButton_close->setEnabled(finish);
}

bool frmResultsImpl::getFinishMode() const {
    return ui->pushButton_close->isEnabled();
}

void frmResultsImpl::pushButton_Continue_clicked() {
    TVC_TRACE_METHOD();
    postSemaphore(Continue);
}

void frmResultsImpl::pushButton_close_clicked() {
    TVC_TRACE_METHOD();
    // The window closes when the runner has seen this and the command ends.
    if (getFinishMode())
        postSemaphore(Closed);
}

void frmResultsImpl::keyPressed() {
    TVC_TRACE_METHOD();
    // When input is already hidden, nothing is taken, so a posted HiddenInput stays counted.
    if (ui->simpleConsole->isHiddenInput())
        return;
    if (takeSemaphore(HiddenInput))
        ui->simpleConsole->setHiddenInput(true);
}

void frmResultsImpl::consoleDestroyed() {
    TVC_TRACE_METHOD();
    // The timer is stopped first, so no poll runs against a removed set.
    m_pTimer->stop();
    removeSemaphoreSet();
    // Finish mode lets the close below pass closeEvent.
    setFinishMode(true);
    close();
}

void frmResultsImpl::reject() {
    // Without finish mode, Escape does nothing.
    if (getFinishMode())
        frmResults::reject();
}

void frmResultsImpl::closeEvent(QCloseEvent* event) {
    if (getFinishMode())
        frmResults::closeEvent(event);
    else
        event->ignore();
}

void frmResultsImpl::languageChange() {
    frmResults::languageChange();
}
