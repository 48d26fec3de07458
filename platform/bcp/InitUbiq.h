#pragma once

namespace BCP {

// Keeps the client library ready for the lifetime of the object; a program
// makes one before its first network call.
class InitUbiq {
public:
    InitUbiq();
    ~InitUbiq();
    InitUbiq(const InitUbiq&) = delete;
    InitUbiq& operator=(const InitUbiq&) = delete;
};

} // namespace BCP
