/*
 * Gives a stream handle from QDS::qdsStreamHandles file calls whose bytes live in the simulated
 * network's store, as the value of one attributes row of the stream's object and attribute name.
 * Each call first asks requireOpen for the handle's current stream (position and mode) and then
 * reads or rewrites the whole value. Reads and writes move the position kept by qdsStreamHandles,
 * so a call goes on where the last one ended. CloseFile and the destructor share m_open, so the
 * handle is closed at most once.
 */
#include "tvcFile.h"

#include "bcpNetwork.h"
#include "bfsErrorCodes.h"
#include "qdsStreamHandles.h"
#include "simnetStore.h"
#include "tvcStopPoint.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace BFS {

using BCP::bcpNetwork;
using QDS::qdsStreamHandles;

namespace {

// The origin named in every exception this file raises.
const char* const kOrigin = "tvcFile";

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<tvcFile::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// The stream's bytes; a value removed meanwhile reads as empty.
std::string streamBytes(const qdsStreamHandles::Stream& stream) {
    // When the object has several rows for the attribute, only the one with the lowest seq is
    // read.
    const std::optional<simnet::Row> row =
        bcpNetwork::store().queryOne("SELECT value FROM attributes WHERE object_id = ?1 AND name = ?2 ORDER BY seq "
                                     "LIMIT 1",
                                     {stream.objectId, stream.attribute});
    // No row gives "", so a read finds the end of the stream at once and a write starts from empty
    // bytes.
    return row ? row->text(0) : std::string();
}

// Changes the stream's bytes: read and written back under one lock, so that what another
// process writes meanwhile is not lost under bytes read before it.
template <class F> void changeBytes(const qdsStreamHandles::Stream& stream, F change) {
    simnet::Store& store = bcpNetwork::store();
    store.transaction([&] {
        std::string bytes = streamBytes(stream);
        // A named stop point between the read and the write-back, inside the transaction.
        tvcStopPoint("stream-read");
        change(bytes);
        // All rows of the attribute go and one row with seq 0 takes their place, so afterwards
        // streamBytes reads exactly the bytes written.
        store.exec("DELETE FROM attributes WHERE object_id = ?1 AND name = ?2", {stream.objectId, stream.attribute});
        store.exec("INSERT INTO attributes (object_id, name, seq, value) VALUES (?1, ?2, 0, ?3)",
                   {stream.objectId, stream.attribute, bytes});
    });
}

} // namespace

struct tvcFile::Open {
    qdsStreamHandles::Stream stream;
};

// m_open is true only when the handle is known at construction, so a handle that was never open is
// never closed here.
tvcFile::tvcFile(std::uint32_t streamHandle)
    : m_handle(streamHandle), m_open(qdsStreamHandles::get(streamHandle).has_value()) {}

tvcFile::~tvcFile() {
    if (m_open)
        qdsStreamHandles::close(m_handle);
}

tvcFile::Open tvcFile::requireOpen(int mode, const char* operation) const {
    // The stream is looked up again on each call: a handle closed elsewhere raises
    // INVALID_FILE_HANDLE even while m_open is still true.
    const std::optional<qdsStreamHandles::Stream> stream = m_open ? qdsStreamHandles::get(m_handle) : std::nullopt;
    if (!stream)
        FAIL(INVALID_FILE_HANDLE, std::string(operation) + ": the file handle is not open");
    // The mode must match exactly, so a stream opened for writing cannot be read and one opened
    // for reading cannot be written.
    if (stream->mode != mode)
        FAIL(NO_RIGHTS, std::string(operation) + ": the stream is not open for that");
    return Open{*stream};
}

void tvcFile::ReadFile(std::uint32_t maxBytes, std::uint32_t* bytesRead, void* buffer) {
    bcpNetwork::Session session;
    if (bytesRead == nullptr || (buffer == nullptr && maxBytes > 0))
        FAIL(bcpException::AssertionCode, "Assertion: bytesRead != __null && buffer != __null");
    *bytesRead = 0;
    // *bytesRead is already 0 here, so an injected fault or a failed check leaves 0 bytes read.
    bcpNetwork::injectedFault<Exception>(kOrigin, "ReadFile");
    const Open open = requireOpen(qdsStreamHandles::MODE_READ, "ReadFile");
    const std::string bytes = streamBytes(open.stream);
    // A position at or past the end reads 0 bytes, which is the end of the stream.
    if (open.stream.position >= bytes.size())
        return;
    // Example: 10 bytes, position 7, maxBytes 5: count is min(5, 3) = 3, bytes 7 to 9 are copied
    // and the position becomes 10.
    const std::size_t count = std::min<std::size_t>(maxBytes, bytes.size() - open.stream.position);
    std::memcpy(buffer, bytes.data() + open.stream.position, count);
    qdsStreamHandles::setPosition(m_handle, open.stream.position + count);
    *bytesRead = static_cast<std::uint32_t>(count);
}

void tvcFile::WriteFile(std::uint32_t count, const void* bytes) {
    bcpNetwork::Session session;
    if (bytes == nullptr && count > 0)
        FAIL(bcpException::AssertionCode, "Assertion: bytes != __null");
    bcpNetwork::injectedFault<Exception>(kOrigin, "WriteFile");
    const Open open = requireOpen(qdsStreamHandles::MODE_WRITE, "WriteFile");
    // The position is taken before the transaction. Example: 4 stored bytes, position 6, count 2:
    // the value grows to 8 bytes, bytes 4 and 5 are NUL, and the new bytes go to 6 and 7.
    const std::size_t at = static_cast<std::size_t>(open.stream.position);
    changeBytes(open.stream, [&](std::string& stored) {
        if (stored.size() < at + count)
            stored.resize(at + count, '\0');
        stored.replace(at, count, static_cast<const char*>(bytes), count);
    });
    qdsStreamHandles::setPosition(m_handle, at + count);
}

void tvcFile::SetFileSize(std::uint64_t size) {
    bcpNetwork::Session session;
    bcpNetwork::injectedFault<Exception>(kOrigin, "SetFileSize");
    const Open open = requireOpen(qdsStreamHandles::MODE_WRITE, "SetFileSize");
    // The position is left as it was, so after a cut the next read can start past the end and read
    // 0 bytes.
    changeBytes(open.stream, [&](std::string& stored) { stored.resize(static_cast<std::size_t>(size), '\0'); });
}

void tvcFile::CloseFile() {
    if (!m_open)
        return;
    // The flag is cleared first so that the destructor does not close the handle a second time.
    m_open = false;
    qdsStreamHandles::close(m_handle);
}

} // namespace BFS
