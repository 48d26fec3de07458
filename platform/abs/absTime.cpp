/*
 * Formats a time as zero-padded "HH:MM:SS" and compares all three fields.
 */
#include "absTime.h"

#include <cstdio>

absTime::absTime() = default;
absTime::absTime(int hours, int minutes, int seconds) : m_hours(hours), m_minutes(minutes), m_seconds(seconds) {}

std::string absTime::toString() const {
    char text[32];
    // Nothing checks the range: (7, 5, 9) prints "07:05:09", and an hour of 100 prints three
    // digits.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", m_hours, m_minutes, m_seconds);
    return text;
}

bool absTime::operator==(const absTime& other) const {
    return m_hours == other.m_hours && m_minutes == other.m_minutes && m_seconds == other.m_seconds;
}
