#pragma once

#include <string>

namespace simnet {

// Salted password hashes in crypt(3) form through libcrypt's yescrypt ("$y$..."). The
// clear text is only ever an argument; it is neither kept nor traced.

// A new salted hash. cost 0 is the library's default; tests use 1 to stay fast.
std::string hashPassword(const std::string& clear, int cost);

// True when clear is the password the hash was made from. A malformed hash never matches.
bool verifyPassword(const std::string& clear, const std::string& hash);

} // namespace simnet
