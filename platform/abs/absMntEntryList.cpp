/*
 * Defines the default constructor; the other constructors are inherited from std::list.
 */
#include "absMntEntryList.h"

absMntEntryList::absMntEntryList() = default;
