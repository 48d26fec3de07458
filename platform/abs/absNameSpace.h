#pragma once

#include <string>

// A name space loaded on a volume (DOS, LONG, ...).
class absNameSpace {
public:
    explicit absNameSpace(const std::string& name = std::string(), int number = 0);

    const std::string& asString() const { return m_name; }
    int getNumber() const { return m_number; }

private:
    std::string m_name;
    int m_number = 0;
};
