/*
 * Stores the given connection in the held member by assignment; setConnection is virtual, so
 * subclasses can override it.
 */
#include "absValueConnectionHolder.h"

absValueConnectionHolder::absValueConnectionHolder() = default;
absValueConnectionHolder::~absValueConnectionHolder() = default;

void absValueConnectionHolder::setConnection(absConnection& connection) {
    m_connection = connection;
}
