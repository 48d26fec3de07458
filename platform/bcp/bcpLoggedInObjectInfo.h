#pragma once

#include <cstdint>
#include <string>

namespace BCP {

// What a server reports about one of its connection slots: the number, the
// name and ID of the object logged in there and the object's bindery type.
// A free slot reports the name "NOT_LOGGED_IN", a slot that is in use but not
// authenticated "NOT-LOGGED-IN"; both with the ID 0.
class bcpLoggedInObjectInfo {
public:
    bcpLoggedInObjectInfo(std::uint16_t connectionNumber = 0, std::string objectName = std::string(),
                          std::uint32_t objectID = 0, std::uint16_t objectType = 0);

    std::uint16_t getConnectionNumber() const { return m_connectionNumber; }
    // The object's typed full name ("CN=alice.OU=Sales.O=Acme"), or one of the two free-slot words.
    const std::string& getObjectName() const { return m_objectName; }
    std::uint32_t getObjectID() const { return m_objectID; }
    std::uint16_t getObjectType() const { return m_objectType; }

private:
    std::uint16_t m_connectionNumber;
    std::string m_objectName;
    std::uint32_t m_objectID;
    std::uint16_t m_objectType;
};

} // namespace BCP
