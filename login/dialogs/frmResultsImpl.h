#pragma once

#include "absLoginObject.h"
#include "frmResults.h"
#include "guiExceptionProcessor.h"

#include <QString>

class QTimer;

// The window in which the login scripts of a login run visibly. The scripts
// run in the console through a wrapper script; the window follows their
// requests (pause for Continue, pause over, read the next input hidden,
// finished) through a System V semaphore set whose key the run-scripts tool
// finds in BRSCRIPT_PAUSE_KEY. The user may close the window only once the
// scripts report that they have finished; it closes by itself when the
// command ends, and the semaphore set goes with the run.
class frmResultsImpl : public frmResults, public guiExceptionProcessor {
    Q_OBJECT
public:
    // The semaphores of the set, as both sides number them.
    enum Semaphore { Continue = 0, Pause = 1, PauseOver = 2, Finished = 3, Closed = 4, HiddenInput = 5 };

    frmResultsImpl();
    ~frmResultsImpl() override;

    // Prepares the environment and the semaphore set and starts the scripts.
    // Call once, before the window is shown. An exception of the script
    // processor leaves it before anything has started.
    void Initialize(absLoginObject aObject);
    // Creates the set on the first free key from the first key up (the process id unless
    // set below); false when none of the 1001 keys from there is free.
    bool CreateSemID();
    // Where CreateSemID starts: a test keeps its window to keys that other processes,
    // which take and free sets at their own process ids, never touch.
    void setFirstSemaphoreKey(int key) { m_FirstSemKey = key; }

    void setPauseMode(bool pause);
    bool getPauseMode() const { return m_PauseMode; }
    void setFinishMode(bool finish);
    bool getFinishMode() const;

    int getSemaphoreKey() const { return m_SemKey; }
    int getSemaphoreSetId() const { return m_SemID; }

    // The wrapper script's path as the text the console's shell runs.
    static QString shellWord(const std::string& path);

public slots:
    void onPauseCheck();
    void pushButton_close_clicked() override;
    void pushButton_Continue_clicked() override;
    void consoleDestroyed() override;
    void keyPressed() override;
    // Escape and the window manager alike: refused until the scripts have finished.
    void reject() override;

protected slots:
    void languageChange() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // One semop on one semaphore; a take never blocks. True when it went through.
    bool takeSemaphore(Semaphore number);
    void postSemaphore(Semaphore number);
    void removeSemaphoreSet();

    bool m_PauseMode = false;
    int m_SemID = -1;
    int m_SemKey = 0;
    int m_FirstSemKey = 0; // 0: the process id
    QTimer* m_pTimer;      // a child of the window
    int m_PollInterval = 400;
};
