#pragma once

#include "absConnectionObject.h"

#include <string>

// A directory tree, and when the workstation is logged in to it, the full
// name it is logged in as. Trees are the same when their names are equal
// ignoring case.
class absTree : public absConnectionObject {
public:
    explicit absTree(const std::string& treeName = std::string());
    absTree(const std::string& treeName, const std::string& loggedName);
    absTree(const absTree&) = default;
    absTree& operator=(const absTree&) = default;
    ~absTree() override;

    const std::string& getTreeName() const { return m_treeName; }
    void setTreeName(const std::string& value) { m_treeName = value; }
    const std::string& getLoggedName() const { return m_loggedName; }
    void setLoggedName(const std::string& value) { m_loggedName = value; }

    std::unique_ptr<absConnectionObject> clone() const override;

    bool operator==(const absTree& other) const;
    bool operator!=(const absTree& other) const { return !(*this == other); }

private:
    std::string m_treeName;
    std::string m_loggedName;
};
