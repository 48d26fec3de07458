#pragma once

#include "absConnection.h"

// A mixin that keeps one connection by value for a dialog that works on it.
class absValueConnectionHolder {
public:
    absValueConnectionHolder();
    virtual ~absValueConnectionHolder();

    virtual void setConnection(absConnection& connection);
    const absConnection& getConnection() const { return m_connection; }

protected:
    absValueConnectionHolder(const absValueConnectionHolder&) = default;
    absValueConnectionHolder& operator=(const absValueConnectionHolder&) = default;

private:
    absConnection m_connection;
};
