#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace QDS {

// The attribute streams this process has open: a handle names one stream value
// of one directory object, the mode it was opened in and the position the next
// read or write starts at. qdsContext::OpenStream makes handles; the file
// object of the file-system library reads and writes through them. Safe to use
// from several threads.
class qdsStreamHandles {
public:
    static constexpr int MODE_READ = 1;
    static constexpr int MODE_WRITE = 2;

    struct Stream {
        std::int64_t objectId = 0;
        std::string attribute;
        int mode = 0;
        std::uint64_t position = 0;
    };

    static std::uint32_t open(const Stream& stream);
    // Empty when the handle is not open.
    static std::optional<Stream> get(std::uint32_t handle);
    // False when the handle is not open.
    static bool setPosition(std::uint32_t handle, std::uint64_t position);
    static bool close(std::uint32_t handle);
};

} // namespace QDS
