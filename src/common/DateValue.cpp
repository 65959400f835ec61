/*
 * Converts between date values and calendar fields through one linear count of seconds from
 * 1899-12-30. linearSeconds and fromLinearSeconds alone handle the rule that a negative whole part
 * counts backwards while the fraction counts forwards. Day numbers are computed relative to
 * 1970-01-01 and shifted by kEpochDays.
 */
#include "DateValue.h"

#include <cmath>

namespace vernoa {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Day number of the date value's origin, subtracted to move civil day counts to it and added to
// move back.
const std::int64_t kEpochDays = daysFromCivil(1899, 12, 30);

// Linear seconds since the epoch of a date value, and back.
std::int64_t linearSeconds(double value)
{
    // For -1.25 the whole part is -1 and the fraction is 0.25, giving -86400 + 21600 = -64800,
    // which is 06:00 on 1899-12-29. Rounding a fraction close to 1 up to 86400 seconds carries
    // into the next day.
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    auto days = static_cast<std::int64_t>(whole);
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * kSecondsPerDay));
    return days * 86400 + seconds;
}

double fromLinearSeconds(std::int64_t total)
{
    // Floor division keeps seconds in 0..86399. For -64800, days is -1 and seconds is 21600, so
    // the result is -1 - 0.25 = -1.25.
    std::int64_t days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    std::int64_t seconds = total - days * 86400; // 0..86399
    if (days >= 0)
        return static_cast<double>(days) + static_cast<double>(seconds) / kSecondsPerDay;
    // Negative dates count the fraction forwards from the (negative) whole day.
    return static_cast<double>(days) - static_cast<double>(seconds) / kSecondsPerDay;
}

} // namespace

double toDateValue(const CivilDateTime& m)
{
    const std::int64_t days =
        daysFromCivil(m.year, static_cast<unsigned>(m.month), static_cast<unsigned>(m.day)) -
        kEpochDays;
    // Fields are not range-checked: hour 25 simply carries into the next day through the linear
    // count.
    return fromLinearSeconds(days * 86400 + m.hour * 3600 + m.minute * 60 + m.second);
}

CivilDateTime fromDateValue(double value)
{
    const std::int64_t total = linearSeconds(value);
    std::int64_t days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    std::int64_t seconds = total - days * 86400;
    CivilDateTime out;
    civilFromDays(days + kEpochDays, out.year, out.month, out.day);
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds / 60 % 60);
    out.second = static_cast<int>(seconds % 60);
    return out;
}

std::int32_t secondsOfDay(double value)
{
    const std::int64_t total = linearSeconds(value);
    // C++ remainder keeps the sign of the dividend, so -64800 % 86400 is -64800, which is shifted
    // up to 21600 (06:00).
    const std::int64_t r = total % 86400;
    return static_cast<std::int32_t>(r < 0 ? r + 86400 : r);
}

double datePart(double value)
{
    // Truncation keeps the whole day for either sign: -1.25 gives -1, which is 1899-12-29 because
    // the fraction counts forwards.
    return std::trunc(value);
}

double timePart(double value)
{
    return static_cast<double>(secondsOfDay(value)) / kSecondsPerDay;
}

double addSeconds(double value, std::int64_t seconds)
{
    // Adding 3600 to -1.25 gives -61200 linear seconds, which is -1 and 25200 seconds, that is
    // 07:00 on the same day.
    return fromLinearSeconds(linearSeconds(value) + seconds);
}

} // namespace vernoa
