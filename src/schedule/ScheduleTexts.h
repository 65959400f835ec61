#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

class QDateTime;

namespace vernoa {

// The texts of the change schedule and the date-value arithmetic behind them.
namespace ScheduleTexts {

// What the labels show while timed changes are off.
inline const QString kNoTime = QStringLiteral("--:--:--");            // Label6
inline const QString kNoCountdown = QStringLiteral("--時間--分--秒"); // Label7

// The local date and time of `moment` as a date value (days since 1899-12-30, the fraction
// being the time of day), to the second.
double dateValueOf(const QDateTime& moment);

// Seconds since 1899-12-30 00:00 of a date value, rounded to the second. Date values below 0
// count the whole days backwards and the fraction forwards, as date values do.
std::int64_t linearSeconds(double dateValue);

// The locale's time format with hours, minutes and seconds and without a time zone: its short
// format (the one the clock in a panel uses) with the seconds added after the minutes, using
// the same separator. Japanese gives "H:mm:ss", American English "h:mm:ss AP".
QString timeFormat(const QLocale& locale);

// The time of day of a date value in that format (9:05:03); the date part is never shown.
QString timeText(double dateValue, const QLocale& locale = QLocale::system());
QString timeTextOfSeconds(std::int64_t seconds, const QLocale& locale = QLocale::system());

// The remaining time: the hours, minutes and seconds of `seconds` taken as a time of day,
// each followed by its unit and left out when it is 0 ("4分30秒", "1分", "2時間5秒"). A negative
// value is shown by its magnitude; 0 gives an empty text.
QString countdownText(std::int64_t seconds);

// The tray icon's tooltip around the countdown label's text: "あと" + text + "後に変更".
QString toolTipText(const QString& countdown);

} // namespace ScheduleTexts

} // namespace vernoa
