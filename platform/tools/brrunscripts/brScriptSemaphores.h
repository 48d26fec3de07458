#pragma once

#include <string>

// The tool's side of the semaphore set a results window creates for a visible run.
// The window passes the set's key in BRSCRIPT_PAUSE_KEY; the set has six semaphores:
//   0 the user pressed Continue (window posts)      1 pause: waiting for Continue (tool posts)
//   2 the pause is over (tool posts)                3 the scripts have finished (tool posts)
//   4 the user closed the results (window posts)    5 read the next input hidden (tool posts)
class brScriptSemaphores {
public:
    enum Number { Continue = 0, Pause = 1, PauseOver = 2, Finished = 3, Closed = 4, HiddenInput = 5 };

    brScriptSemaphores() = default;

    // Opens the set of the key (decimal text); false when there is none.
    bool open(const std::string& keyText);
    bool isOpen() const { return m_id >= 0; }

    void post(Number number);
    // Waits until the window posts the semaphore and takes it. False when the set
    // went away meanwhile: the window is gone, so nobody is left to wait for.
    bool wait(Number number);

    // PAUSE: ask the window for Continue, wait for it, report the pause over.
    void pause();

private:
    int m_id = -1;
};
