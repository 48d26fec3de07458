#pragma once

#include "bcpException.h"

#include <cstdint>
#include <string>
#include <utility>

namespace BFS {

// A file object over a stream handle that QDS::qdsContext::OpenStream gave out
// (the stream value of a directory attribute, such as a login script). Reads
// and writes go on from where the last one ended; the destructor closes a
// handle that is still open. Failures are tvcFile::Exception with a code of
// bfsErrorCodes.h (or an injected one, such as IO_FAILURE at the end of a stream).
class tvcFile {
public:
    TVC_EXCEPTION;

    explicit tvcFile(std::uint32_t streamHandle);
    ~tvcFile();
    tvcFile(const tvcFile&) = delete;
    tvcFile& operator=(const tvcFile&) = delete;

    // Reads at most maxBytes into buffer; 0 bytes read means the end of the stream.
    // NO_RIGHTS on a stream opened for writing.
    void ReadFile(std::uint32_t maxBytes, std::uint32_t* bytesRead, void* buffer);
    // Writes the bytes where the last write ended. NO_RIGHTS on a stream opened for reading.
    void WriteFile(std::uint32_t count, const void* bytes);
    // Cuts or extends (with NUL bytes) the stream to the size. NO_RIGHTS on a stream opened for reading.
    void SetFileSize(std::uint64_t size);
    // Closes the handle; harmless when it is closed already.
    void CloseFile();
    bool isOpen() const { return m_open; }

private:
    struct Open;
    Open requireOpen(int mode, const char* operation) const;

    std::uint32_t m_handle = 0;
    bool m_open = false;
};

} // namespace BFS
