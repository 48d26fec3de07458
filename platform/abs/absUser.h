#pragma once

#include "absObject.h"

#include <cstdint>
#include <string>

// A user logged in to a server at a connection number.
class absUser : public absObject {
public:
    absUser(const std::string& userName, std::uint16_t connectionNumber);
    ~absUser() override;
    absUser(const absUser&) = default;
    absUser& operator=(const absUser&) = default;
};
