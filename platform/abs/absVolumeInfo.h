#pragma once

#include <string>

// A volume of a server: its name and number.
class absVolumeInfo {
public:
    absVolumeInfo();

    const std::string& getName() const { return m_name; }
    void setName(const std::string& value) { m_name = value; }
    int getNumber() const { return m_number; }
    void setNumber(int value) { m_number = value; }

private:
    std::string m_name;
    int m_number = -1;
};
