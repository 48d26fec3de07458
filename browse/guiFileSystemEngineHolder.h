#pragma once

#include "tvcConventions.h"

class guiFileSystemEngine;

// Reaches a file-system engine that somebody else owns.
TVC_HOLDER(guiFileSystemEngine);
