#pragma once

#include <string>

// The user's home folder: HOME, or the account's own home when HOME is unset or
// empty; "" when there is neither.
std::string tvcHomeDirectory();
