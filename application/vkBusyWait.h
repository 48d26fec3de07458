#pragma once

#include "tvcBusyWait.h"

#include <chrono>
#include <memory>

class QDialog;

// What a program with a window does while a call of its GUI thread waits for the
// network that another program keeps locked: for about a second nothing, then a
// small application-modal box says that the network is busy and offers Cancel;
// while the call waits on, the windows are drawn and the events handled. Cancel
// (or Escape, or the box's close button) gives the wait up: the call fails with
// tvcNetworkBusyCode, and every other wait of the same work is given up at once
// until the program is back in its event loop, so one Cancel ends all of it.
// Waits of other threads go on unseen, as in a program without a window.
// It is the process's busy hook while it lives.
class vkBusyWait : public tvcBusyHook {
public:
    // How long a wait goes unseen before the box opens.
    static constexpr std::chrono::milliseconds ShowAfter{1000};

    // Work the program does of its own accord, such as a timer's poll, is not what the box
    // is for: while one of these lives, a call of the GUI thread that finds the network busy
    // gives up at once, without the box, and fails with tvcNetworkBusyCode; the work skips
    // that round and tries again at its next.
    class NoWait {
    public:
        NoWait() { ++s_noWait; }
        ~NoWait() { --s_noWait; }
        NoWait(const NoWait&) = delete;
        NoWait& operator=(const NoWait&) = delete;
    };

    vkBusyWait();
    ~vkBusyWait() override;
    vkBusyWait(const vkBusyWait&) = delete;
    vkBusyWait& operator=(const vkBusyWait&) = delete;

    bool waiting(std::chrono::milliseconds waited) override;
    void waited() override;

private:
    QDialog& box();

    static inline int s_noWait = 0; // the NoWait objects alive; used on the GUI thread alone
    std::unique_ptr<QDialog> m_box;
    bool m_cancelled = false; // the user gave the wait that the box shows up
    bool m_givingUp = false;  // a wait was given up and the event loop has not run since
};
