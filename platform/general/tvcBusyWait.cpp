#include "tvcBusyWait.h"

#include <atomic>

namespace {

// The process's single hook, held in an atomic pointer so any thread may read or replace it.
std::atomic<tvcBusyHook*> installedHook{nullptr};

} // namespace

void tvcSetBusyHook(tvcBusyHook* hook) {
    installedHook.store(hook);
}

tvcBusyHook* tvcGetBusyHook() {
    return installedHook.load();
}
