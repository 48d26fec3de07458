#pragma once

#include <string>

// A calendar date; the default date is "not available" (the server keeps none).
class absDate {
public:
    absDate();
    absDate(int year, int month, int day);

    bool isAvailable() const { return m_year != 0; }
    int getYear() const { return m_year; }
    int getMonth() const { return m_month; }
    int getDay() const { return m_day; }

    // "MM/DD/YYYY", or "" when not available.
    std::string toString() const;

    bool operator==(const absDate& other) const;

private:
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
};
