#pragma once

#include "absConnection.h"

#include <string>

// A broadcast message received on a connection; the text is the raw bytes.
class absMessage {
public:
    absMessage(const absConnection& connection, const std::string& text);

    const absConnection& getConnection() const { return m_connection; }
    const std::string& getText() const { return m_text; }

private:
    absConnection m_connection;
    std::string m_text;
};
