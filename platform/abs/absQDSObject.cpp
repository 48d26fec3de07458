/*
 * Builds directory objects, cuts the leading part from a full name and compares objects by name
 * and class.
 */
#include "absQDSObject.h"

#include "tvcStringUtils.h"

absQDSObject::absQDSObject() = default;

absQDSObject::absQDSObject(const std::string& name, const std::string& baseClass, int subordinateCount)
    : m_name(name), m_baseClass(baseClass), m_subordinateCount(subordinateCount) {}

std::string absQDSObject::getShortName() const {
    for (std::string::size_type i = 0; i < m_name.size(); ++i) {
        // A backslash skips the character after it, so "j\.doe.sales" gives "j\.doe"; a name with
        // no unescaped dot comes back whole.
        if (m_name[i] == '\\')
            ++i;
        else if (m_name[i] == '.')
            return m_name.substr(0, i);
    }
    return m_name;
}

bool absQDSObject::operator==(const absQDSObject& other) const {
    return ICompareString(m_name, other.m_name) && m_baseClass == other.m_baseClass;
}
