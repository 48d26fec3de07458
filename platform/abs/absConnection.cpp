/*
 * Copying and comparing of connection entries. clone returns a heap copy of the whole
 * absConnection through the base pointer type.
 */
#include "absConnection.h"

absConnection::absConnection() = default;
absConnection::~absConnection() = default;

std::unique_ptr<absConnectionObject> absConnection::clone() const {
    return std::make_unique<absConnection>(*this);
}

bool absConnection::operator==(const absConnection& other) const {
    return m_connRef == other.m_connRef && m_server == other.m_server;
}
