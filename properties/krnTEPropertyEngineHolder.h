#pragma once

#include "tvcConventions.h"

class krnTEPropertyEngine;

// Reaches the business property engine that a GUI property engine owns.
TVC_HOLDER(krnTEPropertyEngine);
