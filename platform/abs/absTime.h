/*
 * Stores hours, minutes and seconds as plain ints with no validation; the default is 00:00:00.
 */
#pragma once

#include <string>

// A time of day.
class absTime {
public:
    absTime();
    absTime(int hours, int minutes, int seconds);

    int getHours() const { return m_hours; }
    int getMinutes() const { return m_minutes; }
    int getSeconds() const { return m_seconds; }

    // "HH:MM:SS".
    std::string toString() const;

    // Equal only when all three fields are equal.
    bool operator==(const absTime& other) const;

private:
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
};
