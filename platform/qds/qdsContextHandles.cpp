/*
 * A process-wide table gives each context handle its own map of key to value, and one mutex makes
 * every call atomic. create counts handles up from 1 and registers an empty map. set refuses an
 * unregistered handle. get returns nothing for an unknown handle or key. release drops the handle
 * with all its settings. Released numbers are not handed out again until the counter wraps.
 */
#include "qdsContextHandles.h"

#include <map>
#include <mutex>

namespace QDS {

namespace {

struct Table {
    std::mutex mutex;
    std::uint32_t next = 1;
    std::map<std::uint32_t, std::map<int, std::uint32_t>> handles;
};

// A function-local static is built on first use, so the table exists whenever any caller reaches
// it, whatever the order of static initialisation.
Table& table() {
    static Table instance;
    return instance;
}

} // namespace

std::uint32_t qdsContextHandles::create() {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const std::uint32_t handle = t.next++;
    // operator[] creates the empty settings map here; without it set and get would treat the new
    // handle as unknown.
    t.handles[handle];
    return handle;
}

bool qdsContextHandles::set(std::uint32_t handle, int key, std::uint32_t value) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.handles.find(handle);
    if (it == t.handles.end())
        return false;
    it->second[key] = value;
    return true;
}

std::optional<std::uint32_t> qdsContextHandles::get(std::uint32_t handle, int key) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.handles.find(handle);
    if (it == t.handles.end())
        return std::nullopt;
    auto value = it->second.find(key);
    if (value == it->second.end())
        return std::nullopt;
    return value->second;
}

bool qdsContextHandles::release(std::uint32_t handle) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.handles.erase(handle) > 0;
}

} // namespace QDS
