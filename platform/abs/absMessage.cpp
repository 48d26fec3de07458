/*
 * Builds a message from the connection and text it is given.
 */
#include "absMessage.h"

absMessage::absMessage(const absConnection& connection, const std::string& text)
    : m_connection(connection), m_text(text) {}
