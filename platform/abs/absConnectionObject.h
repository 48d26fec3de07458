#pragma once

#include <memory>

// The common base of what a connections list shows: a server connection
// (absConnection) or a tree login (absTree). Lists hold heap copies and tell
// the kinds apart by dynamic type.
class absConnectionObject {
public:
    absConnectionObject();
    virtual ~absConnectionObject();

    bool getPrimaryConnection() const { return m_primaryConnection; }
    void setPrimaryConnection(bool value) { m_primaryConnection = value; }

    // A heap copy of the most derived object.
    virtual std::unique_ptr<absConnectionObject> clone() const = 0;

protected:
    absConnectionObject(const absConnectionObject&) = default;
    absConnectionObject& operator=(const absConnectionObject&) = default;

private:
    bool m_primaryConnection = false;
};
