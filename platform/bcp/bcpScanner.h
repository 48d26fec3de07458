#pragma once

#include "absServer.h"
#include "absTreeList.h"
#include "bcpException.h"

#include <list>
#include <string>
#include <utility>

// A service scan of the network: the servers and trees that announce
// themselves. Without service location on the workstation the scan finds
// nothing. Failures are bcpScanner::Exception.
class bcpScanner {
public:
    TVC_EXCEPTION;

    bcpScanner();

    // In name order.
    std::list<absServer> getServerList();
    absTreeList getTreeList();

private:
    std::list<std::string> scan(const char* kind, const char* operation);
};
