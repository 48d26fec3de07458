/*
 * Builds trees, copies them behind the absConnectionObject interface, and compares them by
 * upper-cased name only.
 */
#include "absTree.h"

#include "tvcStringUtils.h"

absTree::absTree(const std::string& treeName) : m_treeName(treeName) {}
absTree::absTree(const std::string& treeName, const std::string& loggedName)
    : m_treeName(treeName), m_loggedName(loggedName) {}
absTree::~absTree() = default;

std::unique_ptr<absConnectionObject> absTree::clone() const {
    return std::make_unique<absTree>(*this);
}

bool absTree::operator==(const absTree& other) const {
    // The logged-in name is ignored, so one tree logged in as different users still compares
    // equal.
    return ConvertToUpper(m_treeName) == ConvertToUpper(other.m_treeName);
}
