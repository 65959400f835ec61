/*
 * Checks ScheduleTexts' text helpers: the countdown label built from a signed number of seconds,
 * the locale-dependent time format and the time label made with it, the conversion of a local
 * QDateTime to a date value, and the tooltip wrapped around a countdown. Each test runs a table of
 * cases or a sweep over all locales, and streams the failing input into the assertion so the
 * broken case is named.
 */
#include "schedule/ScheduleTexts.h"
#include "QtPrinters.h"
#include "common/DateValue.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace vernoa;

TEST(ScheduleTexts, CountdownLeavesOutTheZeroParts)
{
    // Each case pairs a signed count of seconds with its expected UTF-8 label. A negative count is
    // labelled by its size, so -90 reads as one minute thirty seconds. A whole day wraps away, so
    // 86400 + 5 shows only the 5 seconds. 59940 = 16 * 3600 + 39 * 60 drops its zero seconds.
    const struct
    {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {270, "4分30秒"},
        {60, "1分"},
        {1, "1秒"},
        {0, ""},
        {3600, "1時間"},
        {3601, "1時間1秒"},
        {59940, "16時間39分"},
        {-90, "1分30秒"},
        {-17400, "4時間50分"},
        {86400 + 5, "5秒"},
        {86399, "23時間59分59秒"},
        {600, "10分"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleTexts::countdownText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(ScheduleTexts, TimeFormatHasSecondsAndNoTimeZone)
{
    // Each case has the expected format and two labels for one locale. Only the US case uses a
    // 12-hour clock, and the Bulgarian case keeps a quoted literal after the seconds.
    const struct
    {
        QLocale locale;
        const char* format;
        const char* morning; // 9:05:03
        const char* evening; // 21:30:00
    } cases[] = {
        {QLocale(QLocale::Japanese, QLocale::Japan), "H:mm:ss", "9:05:03", "21:30:00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "h:mm:ss AP", "9:05:03 AM",
         "9:30:00 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "HH:mm:ss", "09:05:03", "21:30:00"},
        {QLocale::c(), "HH:mm:ss", "09:05:03", "21:30:00"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "H.mm.ss", "9.05.03", "21.30.00"},
        {QLocale(QLocale::Bulgarian, QLocale::Bulgaria), "H:mm:ss 'ч'.", "9:05:03 ч.",
         "21:30:00 ч."},
    };
    // Both moments fall on the same day, one before noon and one after, so both the 12-hour rule
    // and the leading-zero rule show in the labels.
    const double morning = toDateValue({2026, 12, 13, 9, 5, 3});
    const double evening = toDateValue({2026, 12, 13, 21, 30, 0});
    for (const auto& c : cases) {
        const QString name = c.locale.name();
        EXPECT_EQ(ScheduleTexts::timeFormat(c.locale), QString::fromUtf8(c.format))
            << name.toStdString();
        EXPECT_EQ(ScheduleTexts::timeText(morning, c.locale), QString::fromUtf8(c.morning))
            << name.toStdString();
        EXPECT_EQ(ScheduleTexts::timeText(evening, c.locale), QString::fromUtf8(c.evening))
            << name.toStdString();
    }
}

TEST(ScheduleTexts, EveryLocaleGetsSecondsWithoutAZone)
{
    // Whatever the user's locale, the label tells hours, minutes and seconds apart and shows no
    // zone name. (Qt cannot read back every locale's own digits, so the texts are compared.)
    const auto text = [](const QLocale& locale, int h, int m, int s) {
        return ScheduleTexts::timeText(toDateValue({2026, 7, 1, h, m, s}), locale);
    };
    // Passing wildcards for language, script and country yields every locale Qt knows, so any
    // locale whose format loses the seconds or gains a zone fails here.
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
        const std::string name = locale.name().toStdString();
        const QString format = ScheduleTexts::timeFormat(locale);
        EXPECT_TRUE(format.contains(QLatin1String("ss"))) << name << ' ' << format.toStdString();
        // 't' is Qt's time-zone field. This check rejects the letter anywhere in the format,
        // quoted literal text included.
        EXPECT_FALSE(format.contains(QLatin1Char('t'))) << name << ' ' << format.toStdString();
        const QString shown = text(locale, 13, 47, 58);
        // Changing only the second, only the minute or only the hour must change the label, so no
        // unit may be dropped or merged with another.
        EXPECT_NE(shown, text(locale, 13, 47, 59)) << name;
        EXPECT_NE(shown, text(locale, 13, 46, 58)) << name;
        EXPECT_NE(shown, text(locale, 14, 47, 58)) << name;
    }
}

TEST(ScheduleTexts, DateValuesOfLocalMomentsAreExactToTheSecond)
{
    const QDateTime moment(QDate(2026, 12, 13), QTime(9, 0, 0));
    const double value = ScheduleTexts::dateValueOf(moment);
    EXPECT_EQ(fromDateValue(value), (CivilDateTime{2026, 12, 13, 9, 0, 0}));
    // The date part alone plus the time of day alone is the same moment.
    EXPECT_EQ(ScheduleTexts::linearSeconds(datePart(value) + timePart(value)),
              ScheduleTexts::linearSeconds(value));
    // Date value zero is midnight of 1899-12-30. For 9:00 the linear seconds therefore grow by
    // 86400 for each day since then, plus 9 * 3600 = 32400.
    EXPECT_EQ(ScheduleTexts::linearSeconds(value) - ScheduleTexts::linearSeconds(0.0),
              static_cast<std::int64_t>(QDate(1899, 12, 30).daysTo(moment.date())) * 86400 +
                  9 * 3600);
    // The time label of a full date value shows only the time.
    EXPECT_EQ(ScheduleTexts::timeText(value, QLocale(QLocale::Japanese, QLocale::Japan)),
              QStringLiteral("9:00:00"));
}

TEST(ScheduleTexts, ToolTipWrapsTheCountdown)
{
    EXPECT_EQ(ScheduleTexts::toolTipText(QStringLiteral("4分30秒")),
              QStringLiteral("あと4分30秒後に変更"));
    // With no countdown, the tooltip shows dashes in place of each number.
    EXPECT_EQ(ScheduleTexts::toolTipText(ScheduleTexts::kNoCountdown),
              QStringLiteral("あと--時間--分--秒後に変更"));
}
