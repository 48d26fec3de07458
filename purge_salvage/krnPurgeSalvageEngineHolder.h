/*
 * Declares with TVC_HOLDER the engine holder whose getkrnPurgeSalvageEngine the worker thread
 * uses.
 */
#pragma once

#include "tvcConventions.h"

class krnPurgeSalvageEngine;

TVC_HOLDER(krnPurgeSalvageEngine);
