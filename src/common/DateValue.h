#pragma once

#include <cstdint>

namespace vernoa {

// A date value: days since 1899-12-30 00:00, the fraction being the time of day. Before that
// day the whole part counts backwards while the fraction still counts forwards into the day
// (-1.25 is 1899-12-29 06:00), as the classic OLE date does.
struct CivilDateTime
{
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const CivilDateTime&, const CivilDateTime&) = default;
};

double toDateValue(const CivilDateTime& moment);
// Rounded to the nearest second.
CivilDateTime fromDateValue(double value);

// Seconds since midnight of the time-of-day part, rounded to the nearest second (0..86399).
std::int32_t secondsOfDay(double value);
// The date part only (time of day 0) and the time-of-day part only (date 0, i.e. 0 <= t < 1).
double datePart(double value);
double timePart(double value);
// Adds whole seconds to a date value, keeping the representation's rules for negative values.
double addSeconds(double value, std::int64_t seconds);

constexpr double kSecondsPerDay = 86400.0;

} // namespace vernoa
