#include "InitUbiq.h"

#include "CTrace.h"

namespace BCP {

// The store opens on first use in each thread, so there is nothing to set up
// ahead; the object marks the span in the trace.
InitUbiq::InitUbiq() {
    CTrace::Debug("BCP::InitUbiq");
}

InitUbiq::~InitUbiq() {
    CTrace::Debug("BCP::~InitUbiq");
}

} // namespace BCP
