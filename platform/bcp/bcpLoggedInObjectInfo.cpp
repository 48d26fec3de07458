/*
 * Stores one server slot's report as given; the name parameter is taken by value and moved into
 * the member.
 */
#include "bcpLoggedInObjectInfo.h"

#include <utility>

namespace BCP {

bcpLoggedInObjectInfo::bcpLoggedInObjectInfo(std::uint16_t connectionNumber, std::string objectName,
                                             std::uint32_t objectID, std::uint16_t objectType)
    : m_connectionNumber(connectionNumber), m_objectName(std::move(objectName)), m_objectID(objectID),
      m_objectType(objectType) {}

} // namespace BCP
