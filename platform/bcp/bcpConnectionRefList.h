#pragma once

#include "bcpConnectionRef.h"

#include <list>

namespace BCP {

// Connection references in the order the workstation reports them (oldest first).
class bcpConnectionRefList : public std::list<bcpConnectionRef> {
public:
    using std::list<bcpConnectionRef>::list;
    bcpConnectionRefList();
};

} // namespace BCP
