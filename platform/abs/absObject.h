#pragma once

#include <string>

// A message recipient: a user or group name and, for a logged-in user, the
// server connection number (-1 when there is none).
class absObject {
public:
    explicit absObject(const std::string& objectName = std::string(), int connectionNumber = -1);
    virtual ~absObject();
    absObject(const absObject&) = default;
    absObject& operator=(const absObject&) = default;

    const std::string& getObjectName() const { return m_objectName; }
    void setObjectName(const std::string& value) { m_objectName = value; }
    int getConnectionNumber() const { return m_connectionNumber; }
    void setConnectionNumber(int value) { m_connectionNumber = value; }

    bool operator==(const absObject& other) const;

private:
    std::string m_objectName;
    int m_connectionNumber = -1;
};
