#pragma once

#include "absUser.h"

#include <list>

// Users in the order they were appended; each element is also an absObject.
class absUserList : public std::list<absUser> {
public:
    using std::list<absUser>::list;
    absUserList();
};
