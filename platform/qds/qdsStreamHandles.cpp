/*
 * A process-wide table maps stream numbers, counted up from 1, to the Stream given to open, and
 * one mutex guards every call. get returns a copy, so editing it leaves the table unchanged; only
 * setPosition changes a stored stream. Unknown numbers give an empty result or false, and close
 * forgets the stream.
 */
#include "qdsStreamHandles.h"

#include <map>
#include <mutex>

namespace QDS {

namespace {

struct Table {
    std::mutex mutex;
    std::uint32_t next = 1;
    std::map<std::uint32_t, qdsStreamHandles::Stream> streams;
};

// A function-local static, built on first use, so it exists before any caller needs it.
Table& table() {
    static Table instance;
    return instance;
}

} // namespace

std::uint32_t qdsStreamHandles::open(const Stream& stream) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const std::uint32_t handle = t.next++;
    // The Stream is stored by value, so the caller's object can change or go away after open
    // returns.
    t.streams[handle] = stream;
    return handle;
}

std::optional<qdsStreamHandles::Stream> qdsStreamHandles::get(std::uint32_t handle) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.streams.find(handle);
    if (it == t.streams.end())
        return std::nullopt;
    return it->second;
}

bool qdsStreamHandles::setPosition(std::uint32_t handle, std::uint64_t position) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.streams.find(handle);
    if (it == t.streams.end())
        return false;
    it->second.position = position;
    return true;
}

bool qdsStreamHandles::close(std::uint32_t handle) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.streams.erase(handle) > 0;
}

} // namespace QDS
