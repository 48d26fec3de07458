/*
 * Finds a tree by name through absTree's case-insensitive equality.
 */
#include "absTreeList.h"

absTreeList::absTreeList() = default;

absTree absTreeList::FindTree(const std::string& treeName) const {
    const absTree wanted(treeName);
    for (const absTree& tree : *this)
        if (tree == wanted)
            return tree;
    // When no entry matches, the result is a tree with an empty name.
    return absTree();
}
