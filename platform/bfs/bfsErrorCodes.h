#pragma once

namespace BFS {

// The codes the file-system library reports (low 16 bits as the server sends them).
enum ERROR_CODE : int {
    // The connection object is not open, or no connection was given to the handle.
    INVALID_CONNECTION = 0x8801,
    // The handle is not bound to a directory (AllocateTemporary was not called or failed).
    INVALID_DIRECTORY_HANDLE = 0x899B,
    // No such volume, directory or deleted file.
    INVALID_PATH = 0x899C,
    // The connection user may not do this (an unauthenticated connection has no rights).
    NO_RIGHTS = 0x89A8,
    // A name that cannot name an entry of the directory ("", ".", "..", separators, a colon).
    INVALID_NAME = 0x89EF,
    // The name is taken: an entry of that name exists in the directory.
    FILE_NAME_EXISTS = 0x89FE,
    // The server could not read or write the entry's bytes.
    IO_FAILURE = 0x89FF,
    // A value the server cannot take (a negative or non-finite space limit).
    INVALID_PARAMETER = 0x8836,
    // A file handle that is not open (never opened, or closed).
    INVALID_FILE_HANDLE = 0x8988,
    // The server does not answer.
    REQUEST_TIMED_OUT = 0xFFC2,
};

} // namespace BFS
