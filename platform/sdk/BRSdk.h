#pragma once

// The client SDK's C calls: drive mappings of the workstation and
// directory-client context handles. Every call answers 0 on success or a code
// (BCP::ERROR_CODE); none throws.

#include <cstdint>

extern "C" {

// Maps remotePath ("VOL:dir\sub" or "VOL:dir/sub") of the connection's server
// at localPath: a symbolic link there that points into the volume's folder,
// recorded with the caller's user id. DRIVE_IN_USE when something is at
// localPath already, INVALID_PATH when the directory does not exist on the
// volume or localPath's folder does not exist, INVALID_CONNECTION for an
// unknown connection handle, NO_RIGHTS when the connection's user may not see
// the directory (as for a listing of its trustees). A link of the caller's into
// the network's volumes that no mapping records (its maker failed or was killed
// before recording it, or its connection ended) does not count as something at
// localPath: it is replaced. flags and options are accepted as passed (0).
// A mapping ends with its connection (bcpNetwork::endConnection).
int BRSetDriveBase2(const char* localPath, std::uint32_t connHandle, std::uint32_t flags, const char* remotePath,
                    std::uint32_t options);

// Removes the mapping at localPath and its link. INVALID_PATH when there is
// no such mapping, NO_RIGHTS when another user made it.
// DRIVE_IN_USE while a process works in the mapped directory (tvcPathUsers).
int BRDeleteDriveBase2(const char* localPath);

// Without an array (null): sets *count to the number of mappings and answers
// NO_MORE_MAPPINGS (0x8866) when there are none. With an array of *count + 1
// values: fills it with the mappings' ids (at most *count of them, as many as
// exist now), ends it with 0, sets *count to the number written.
int BRGetMappedDrives(std::uint32_t* mappings, std::uint32_t* count);

// The mapping at *position of the array BRGetMappedDrives filled: its
// connection reference, its local path and its directory as
// "\\SERVER\VOL:dir\sub" (both NUL-terminated, cut to the buffer sizes).
// Advances *position; answers NO_MORE_MAPPINGS after the last one. A mapping
// removed since the array was filled is skipped.
int BREnumMappedDrives(const std::uint32_t* mappings, std::uint32_t* position, std::uint32_t* connRef,
                       std::uint32_t localPathSize, char* localPath, std::uint32_t dirPathSize, char* dirPath);

// A new directory-client context handle of this process.
int BRDSCreateContextHandle(std::uint32_t* handle);
// Sets a key of the handle; key 8 binds it to a connection handle (value points to a uint32).
int BRDSSetContext(std::uint32_t handle, int key, const void* value);
int BRDSFreeContext(std::uint32_t handle);
}
