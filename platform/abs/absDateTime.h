#pragma once

#include "absDate.h"
#include "absTime.h"

#include <ctime>
#include <string>

// A date with a time of day.
class absDateTime {
public:
    absDateTime();
    absDateTime(const absDate& date, const absTime& time);
    // The local date and time of a point in time; 0 gives "not available".
    static absDateTime fromTime(std::time_t seconds);

    const absDate& getDate() const { return m_date; }
    const absTime& getTime() const { return m_time; }

    // Date and time separated by a blank; "" when the date is not available.
    std::string toString() const;

private:
    absDate m_date;
    absTime m_time;
};
