/*
 * Constructors of the address: empty by default, or holding the given IP text.
 */
#include "absAddress.h"

absAddress::absAddress() = default;
absAddress::absAddress(const std::string& ipAddress) : m_ipAddress(ipAddress) {}
