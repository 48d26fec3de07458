#pragma once

#include "tvcConventions.h"

class guiTEPropertyEngine;

// Reaches the GUI property engine a property dialog was built on; the dialog never deletes it.
TVC_HOLDER(guiTEPropertyEngine);
