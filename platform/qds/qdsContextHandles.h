#pragma once

#include <cstdint>
#include <optional>

namespace QDS {

// The directory-client context handles of this process: numbers that carry
// settings for a directory search (key 8: the connection handle the search
// runs over). Safe to use from several threads.
class qdsContextHandles {
public:
    static constexpr int CONNECTION_KEY = 8;

    static std::uint32_t create();
    // False when the handle does not exist.
    static bool set(std::uint32_t handle, int key, std::uint32_t value);
    // Empty when the handle or the key does not exist.
    static std::optional<std::uint32_t> get(std::uint32_t handle, int key);
    static bool release(std::uint32_t handle);
};

} // namespace QDS
