/*
 * Default constructor: an empty name, not marked as a directory.
 */
#include "absFileSystemEntry.h"

absFileSystemEntry::absFileSystemEntry() = default;
