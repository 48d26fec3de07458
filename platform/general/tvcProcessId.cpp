/*
 * Caches getpid() in an atomic. The value is set on the first call, which also registers an
 * at-fork handler that refreshes it in each child.
 */
#include "tvcProcessId.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<pid_t> g_pid{0};

} // namespace

pid_t tvcCurrentProcessId() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        g_pid = ::getpid();
        ::pthread_atfork(nullptr, nullptr, [] { g_pid = ::getpid(); });
    });
    return g_pid.load(std::memory_order_relaxed);
}
