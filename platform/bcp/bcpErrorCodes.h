#pragma once

namespace BCP {

// The codes the core protocol reports, as 16-bit values (callers compare the
// low 16 bits). Each arises from the simulated network's state; the comment
// says which state.
enum ERROR_CODE : int {
    // A login stood, with a remark (the library's "done, but ..." answer).
    SUCCESS_WITH_REMARK = 0x8800,
    // The connection object is not open, or its connection was closed meanwhile.
    INVALID_CONNECTION = 0x8801,
    // The local path of a mapping is taken (a mapping or another file is there),
    // or a mapping cannot go because a process still works in it.
    DRIVE_IN_USE = 0x8802,
    // Every connection slot of the server is taken.
    NO_FREE_CONNECTION_SLOT = 0x8811,
    // No server or tree of that name, or the server does not answer.
    NO_SUCH_SERVER = 0x8847,
    // No (more) mappings to list.
    NO_MORE_MAPPINGS = 0x8866,
    // A path that is not a directory of the volume, or a mapping that does not exist.
    INVALID_PATH = 0x899C,
    // The caller may not do this (another user's mapping).
    NO_RIGHTS = 0x89A8,
    // The password has expired and the account grants no grace logins.
    PASSWORD_EXPIRED = 0x89DE,
    // The password has expired; the login stood on one of the remaining grace logins.
    PASSWORD_EXPIRED_GRACE_LOGIN = 0x89DF,
    // The server's tree has no user object of that name.
    NO_SUCH_OBJECT = 0x89FC,
    // Wrong password (the directory's "failed authentication").
    FAILED_AUTHENTICATION = 0xFD63,
    // The password has expired and every grace login has been used.
    GRACE_LOGINS_EXHAUSTED = 0xFF22,
    // The account is disabled ("Login Disabled") or has expired ("Login Expiration Time").
    ACCOUNT_DISABLED = 0xFF24,
    // The workstation's address is not among the user's "Network Address Restriction".
    UNAUTHORIZED_STATION = 0xFF25,
    // Now is outside every window of the user's "Login Allowed Time".
    RESTRICTED_LOGIN_TIME = 0xFF26,
    // The user holds "Login Maximum Simultaneous" authenticated connections already.
    CONNECTION_LIMIT = 0xFF27,
    // The server (or every server of the tree) does not answer a login.
    REQUEST_TIMED_OUT = 0xFFC2,
};

} // namespace BCP
