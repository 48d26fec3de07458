/*
 * Builds a date and time from a time_t in the local time zone, and formats it as the date, a
 * blank, then the time.
 */
#include "absDateTime.h"

absDateTime::absDateTime() = default;
absDateTime::absDateTime(const absDate& date, const absTime& time) : m_date(date), m_time(time) {}

absDateTime absDateTime::fromTime(std::time_t seconds) {
    if (seconds == 0)
        return absDateTime();
    std::tm parts{};
    // localtime_r is the POSIX form. tm counts years from 1900 and months from 0, hence the two
    // additions below.
    localtime_r(&seconds, &parts);
    return absDateTime(absDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                       absTime(parts.tm_hour, parts.tm_min, parts.tm_sec));
}

std::string absDateTime::toString() const {
    if (!m_date.isAvailable())
        return std::string();
    return m_date.toString() + " " + m_time.toString();
}
