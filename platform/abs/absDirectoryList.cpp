/*
 * Out-of-line default constructor giving an empty directory list.
 */
#include "absDirectoryList.h"

absDirectoryList::absDirectoryList() = default;
