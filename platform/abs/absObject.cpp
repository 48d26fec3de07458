/*
 * Constructs recipients and compares them; two are equal only when the name (case-sensitive) and
 * the connection number both match.
 */
#include "absObject.h"

absObject::absObject(const std::string& objectName, int connectionNumber)
    : m_objectName(objectName), m_connectionNumber(connectionNumber) {}
absObject::~absObject() = default;

bool absObject::operator==(const absObject& other) const {
    return m_objectName == other.m_objectName && m_connectionNumber == other.m_connectionNumber;
}
