#pragma once

#include "absMntEntry.h"

#include <list>

// The workstation's mappings in the SDK's enumeration order.
class absMntEntryList : public std::list<absMntEntry> {
public:
    using std::list<absMntEntry>::list;
    absMntEntryList();
};
