/*
 * Passes the name and 16-bit connection number on to absObject.
 */
#include "absUser.h"

absUser::absUser(const std::string& userName, std::uint16_t connectionNumber) : absObject(userName, connectionNumber) {}
absUser::~absUser() = default;
