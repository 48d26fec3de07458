/*
 * Declares with TVC_HOLDER a holder for the purge/salvage worker thread, which is only
 * forward-declared here.
 */
#pragma once

#include "tvcConventions.h"

class krnPurgeSalvageThread;

TVC_HOLDER(krnPurgeSalvageThread);
