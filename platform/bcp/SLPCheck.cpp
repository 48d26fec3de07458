/*
 * Reads the store's slp_enabled setting (default "0") as a bool; a store failure logs a warning
 * and counts as disabled.
 */
#include "SLPCheck.h"

#include "CTrace.h"
#include "bcpException.h"
#include "bcpNetwork.h"
#include "simnetStore.h"
#include "tvcStringUtils.h"

bool SLPCheck::isSLPEnabled() {
    try {
        return ConvertToBool(BCP::bcpNetwork::store().setting("slp_enabled", "0"));
    } catch (const bcpException& e) {
        CTrace::Warning("SLPCheck: %s", e.getDescription().c_str());
        return false;
    }
}
