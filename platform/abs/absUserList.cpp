/*
 * Defines the default constructor; the other constructors are inherited from std::list.
 */
#include "absUserList.h"

absUserList::absUserList() = default;
