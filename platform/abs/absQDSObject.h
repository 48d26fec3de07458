#pragma once

#include <string>

// A directory object as a browser shows it: its typeless full name, base
// class and how many objects lie directly below it. The default object is
// the empty object (no name, no class).
class absQDSObject {
public:
    absQDSObject();
    absQDSObject(const std::string& name, const std::string& baseClass, int subordinateCount = 0);

    const std::string& getName() const { return m_name; }
    void setName(const std::string& value) { m_name = value; }
    // The leading name part ("jdoe" of "jdoe.sales.acme"); an escaped dot stays in the part.
    std::string getShortName() const;
    std::string getCommonName() const { return getShortName(); }
    const std::string& getBaseClass() const { return m_baseClass; }
    void setBaseClass(const std::string& value) { m_baseClass = value; }
    int getSubordinateCount() const { return m_subordinateCount; }
    void setSubordinateCount(int value) { m_subordinateCount = value; }

    bool isEmpty() const { return m_name.empty() && m_baseClass.empty(); }

    // Same name (ignoring case) and same class.
    bool operator==(const absQDSObject& other) const;
    bool operator!=(const absQDSObject& other) const { return !(*this == other); }

private:
    std::string m_name;
    std::string m_baseClass;
    int m_subordinateCount = 0;
};
