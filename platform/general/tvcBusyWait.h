#pragma once

#include <chrono>

// The network's state is shared by every process of the workstation, and a call
// that finds it locked by another process waits for the lock. A program with a
// window must not freeze meanwhile: it installs a hook that is told about the
// wait as it goes, shows it to the user and may give it up.
//
// The hook is called on the waiting thread, every few tens of milliseconds
// while it waits; it is never told about a wait that did not happen. While it
// runs, every call of the network made on that thread fails at once with
// tvcNetworkBusyCode instead of waiting inside the wait.
class tvcBusyHook {
public:
    virtual ~tvcBusyHook() = default;
    // The call has waited this long so far; false gives the wait up, and the
    // call then fails with tvcNetworkBusyCode.
    virtual bool waiting(std::chrono::milliseconds waited) = 0;
    // The wait that waiting() was told about is over, whichever way it ended.
    virtual void waited() = 0;
};

// The code of a call that gave up waiting for a network another process kept busy.
constexpr int tvcNetworkBusyCode = -7006;

// Installs the process's hook (not owned; nullptr removes it).
void tvcSetBusyHook(tvcBusyHook* hook);
tvcBusyHook* tvcGetBusyHook();
