/*
 * A std::list of directory entries that keeps every std::list constructor.
 */
#pragma once

#include "absDirectory.h"

#include <list>

class absDirectoryList : public std::list<absDirectory> {
public:
    using std::list<absDirectory>::list;
    absDirectoryList();
};
