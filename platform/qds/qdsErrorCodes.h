#pragma once

#include "bcpErrorCodes.h"

namespace QDS {

// Codes of the directory service, as 16-bit values. The login codes are the
// core protocol's (BCP::ERROR_CODE); these are the directory's own.
enum ERROR_CODE : int {
    // No object of that name in the tree.
    NO_SUCH_ENTRY = 0xFDA7,
    // The context's tree does not exist or none of its servers answers.
    TRANSPORT_FAILURE = 0xFD8F,
    // The workstation is not logged in to the context's tree.
    NOT_LOGGED_IN = 0xFE0D,
    // The account may not change its password ("Password Allow Change" 0).
    PASSWORD_CHANGE_NOT_ALLOWED = 0xFD64,
    // The new password was used before ("Password Unique Required").
    PASSWORD_NOT_UNIQUE = 0x89D7,
    // The new password is shorter than "Password Minimum Length".
    PASSWORD_TOO_SHORT = 0x89D8,
    // The attribute has no value on the object (yet).
    NO_SUCH_VALUE = -602,
    // The object has no such attribute.
    NO_SUCH_ATTRIBUTE = -603,
    // The logged-in user lacks the rights the request needs.
    NO_ACCESS = -672,
    // A directory-client context handle that was not created or was freed.
    INVALID_CONTEXT_HANDLE = 0xFEB5,
    // A request buffer too small for what is put into it.
    INSUFFICIENT_BUFFER = -649,
    // A request the directory cannot carry out (unknown operation, change kind or
    // syntax, a buffer not allocated by the context, a stream opened in no mode).
    INVALID_REQUEST = -641,
};

} // namespace QDS
