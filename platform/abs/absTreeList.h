#pragma once

#include "absTree.h"

#include <list>
#include <string>

class absTreeList : public std::list<absTree> {
public:
    using std::list<absTree>::list;
    absTreeList();

    // The entry of that tree (names compared ignoring case), or a tree with
    // an empty name when the list has none.
    absTree FindTree(const std::string& treeName) const;
};
