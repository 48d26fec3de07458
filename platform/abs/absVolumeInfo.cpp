/*
 * Default constructor; the name starts empty and the number at -1 until set.
 */
#include "absVolumeInfo.h"

absVolumeInfo::absVolumeInfo() = default;
