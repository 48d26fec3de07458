#pragma once

#include <cstdint>

namespace BCP {

// How a workstation connection is authenticated. The library may report
// values beyond the three named ones (a connection in an unusual state);
// the type holds any 32-bit value so they pass through unchanged.
enum AUTHENTICATION_STATE : std::int32_t {
    NOT_AUTHENTICATED = 0,
    AUTHENTICATED_TO_SERVER = 1, // logged in to the server itself
    AUTHENTICATED_BY_TREE = 2,   // authenticated through the directory tree
};

} // namespace BCP
