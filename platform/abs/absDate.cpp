/*
 * Builds dates and formats them month first. A year of zero marks the date as not available.
 */
#include "absDate.h"

#include <cstdio>

absDate::absDate() = default;
absDate::absDate(int year, int month, int day) : m_year(year), m_month(month), m_day(day) {}

std::string absDate::toString() const {
    if (!isAvailable())
        return std::string();
    char text[32];
    // Month and day are zero-padded to two digits, the year to four.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", m_month, m_day, m_year);
    return text;
}

bool absDate::operator==(const absDate& other) const {
    return m_year == other.m_year && m_month == other.m_month && m_day == other.m_day;
}
