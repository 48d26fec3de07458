/*
 * Implements the process-wide tracer behind CTrace's static calls. All settings live in one
 * TraceState reached through state(): a mask of enabled levels, the output descriptor and a count
 * of ForbidStdOut calls. Each trace call goes through emit, which checks the level, builds a
 * stamped line outside the lock and writes it under the mutex. Configure replaces levels and file
 * under that same mutex.
 */
#include "CTrace.h"

#include "CIniFile.h"
#include "tvcStringUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

struct TraceState {
    std::mutex mutex;
    std::atomic<unsigned> levels{0};
    std::atomic<int> stdoutForbidden{0};
    int fd = -1; // -1: standard output
};

TraceState& state() {
    static TraceState* s = new TraceState; // never destroyed: threads may trace during exit
    return *s;
}

const char* levelName(CTrace::Level level) {
    switch (level) {
    case CTrace::LevelDebug:
        return "DEBUG";
    case CTrace::LevelInfo:
        return "INFO";
    case CTrace::LevelWarning:
        return "WARNING";
    case CTrace::LevelError:
        return "ERROR";
    }
    return "?";
}

// Loops because write may accept only part of the text; it retries on EINTR and gives up silently
// on any other error or a zero-length write.
void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void emit(CTrace::Level level, const char* format, va_list args) {
    TraceState& s = state();
    // A disabled level returns here, before any time lookup or formatting is paid for.
    if (!(s.levels.load(std::memory_order_relaxed) & level))
        return;

    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[128];
    // Local time to the millisecond, then the process id, the kernel thread id and the level name.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03ld [%d:%ld] %s ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long>(now.tv_usec / 1000), static_cast<int>(getpid()),
                  static_cast<long>(syscall(SYS_gettid)), levelName(level));

    // vsnprintf consumes a va_list, so the length is measured on a copy and args stays usable for
    // the real formatting.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line = stamp;
    if (length > 0) {
        // One extra byte for the NUL that vsnprintf writes; the resize drops it. A format error
        // gives a negative length and leaves only the stamp.
        std::string message(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(message.data(), message.size(), format, args);
        message.resize(static_cast<std::size_t>(length));
        line += message;
    }
    line += '\n';

    // Only the write is under the lock, so Configure cannot close or swap the file while a line is
    // being written.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fd >= 0)
        writeAll(s.fd, line);
    else if (s.stdoutForbidden.load() == 0)
        writeAll(STDOUT_FILENO, line);
}

} // namespace

CTrace::CTrace(const CIniFile& settings) {
    unsigned levels = 0;
    const std::pair<const char*, Level> keys[] = {
        {"Debug", LevelDebug}, {"Info", LevelInfo}, {"Warning", LevelWarning}, {"Error", LevelError}};
    for (const auto& [key, level] : keys)
        if (ConvertToBool(settings.getValue("trace level", key, "0")))
            levels |= level;
    Configure(levels, settings.getValue("trace output", "File", ""));
}

void CTrace::Configure(unsigned levels, const std::string& file) {
    TraceState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fd >= 0)
        ::close(s.fd);
    // A file that cannot be opened leaves fd at -1, so output falls back to standard output.
    s.fd = file.empty() ? -1 : ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    s.levels.store(levels);
}

bool CTrace::isEnabled(Level level) {
    return (state().levels.load(std::memory_order_relaxed) & level) != 0;
}

// Defines the four static level methods; each packs its variadic arguments into a va_list for
// emit.
#define TVC_TRACE_LEVEL(name, level)                                                                                   \
    void CTrace::name(const char* format, ...) {                                                                       \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        emit(level, format, args);                                                                                     \
        va_end(args);                                                                                                  \
    }
TVC_TRACE_LEVEL(Debug, LevelDebug)
TVC_TRACE_LEVEL(Info, LevelInfo)
TVC_TRACE_LEVEL(Warning, LevelWarning)
TVC_TRACE_LEVEL(Error, LevelError)
#undef TVC_TRACE_LEVEL

void CTrace::ForbidStdOut() {
    ++state().stdoutForbidden;
}

void CTrace::unForbidStdOut() {
    auto& forbidden = state().stdoutForbidden;
    int current = forbidden.load();
    // Decrements without going below 0, so an unmatched call leaves the count at 0;
    // compare_exchange_weak reloads current when it fails, and the loop retries.
    while (current > 0 && !forbidden.compare_exchange_weak(current, current - 1)) {
    }
}
