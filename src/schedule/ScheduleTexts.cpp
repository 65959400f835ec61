/*
 * Turns date values into whole seconds, seconds into a time of day in the locale's own format, and
 * a span into an hours-minutes-seconds countdown. The time format is the locale's short one, split
 * into field and literal tokens, given seconds after the minutes, stripped of time-zone fields and
 * joined again. timeText and timeTextOfSeconds rebuild that format on every call.
 */
#include "ScheduleTexts.h"

#include "common/DateValue.h"

#include <QDateTime>
#include <QList>
#include <QTime>

#include <cmath>

namespace vernoa::ScheduleTexts {

namespace {

constexpr std::int64_t kDay = 86400;

// One piece of a Qt date-time format: a field ("HH", "mm", "AP", "t") or literal text kept
// exactly as written, quotes included.
struct FormatToken
{
    QString raw;
    QChar field; // the field's letter; null for literal text
};

// Splits the format into runs: a run of one repeated letter is a field, and a quoted stretch or a
// stretch of non-letters is literal. For "h:mm AP" that gives h, ":", mm, " " and AP.
QList<FormatToken> tokenize(const QString& format)
{
    QList<FormatToken> tokens;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        qsizetype end = i + 1;
        FormatToken token;
        // A quote with no closing partner takes the rest of the format as literal.
        if (c == QLatin1Char('\'')) {
            // Quoted text runs to the next lone quote; '' inside stands for one quote.
            while (end < format.size()) {
                if (format.at(end) == QLatin1Char('\'')) {
                    if (end + 1 < format.size() && format.at(end + 1) == QLatin1Char('\'')) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (c.isLetter()) {
            while (end < format.size() && format.at(end) == c)
                ++end;
            token.field = c;
        } else {
            while (end < format.size() && !format.at(end).isLetter() &&
                   format.at(end) != QLatin1Char('\''))
                ++end;
        }
        token.raw = format.mid(i, end - i);
        tokens << token;
        i = end;
    }
    return tokens;
}

// Returns the index of the first token at or after `from` with that field letter, or -1 when there
// is none.
qsizetype findField(const QList<FormatToken>& tokens, QChar field, qsizetype from = 0)
{
    for (qsizetype i = from; i < tokens.size(); ++i)
        if (tokens.at(i).field == field)
            return i;
    return -1;
}

bool isHourField(QChar c)
{
    return c == QLatin1Char('h') || c == QLatin1Char('H');
}

// Adds seconds after the minutes, separated from them as the minutes are from the hours.
void addSeconds(QList<FormatToken>& tokens)
{
    if (findField(tokens, QLatin1Char('s')) >= 0)
        return;
    const qsizetype minute = findField(tokens, QLatin1Char('m'));
    if (minute < 0)
        return;
    // The literal between an hour field and the minutes is copied: "HH.mm" becomes "HH.mm.ss". Any
    // other layout gets ":".
    QString separator = QStringLiteral(":");
    if (minute >= 2 && isHourField(tokens.at(minute - 2).field) &&
        tokens.at(minute - 1).field.isNull())
        separator = tokens.at(minute - 1).raw;
    tokens.insert(minute + 1, FormatToken{separator, QChar()});
    tokens.insert(minute + 2, FormatToken{QStringLiteral("ss"), QLatin1Char('s')});
}

// Drops the time-zone fields with the blanks that set them apart.
void removeTimeZone(QList<FormatToken>& tokens)
{
    // After a removal the search resumes at the same index, because the later tokens have shifted
    // down. The blank before the field is dropped in preference to the one after, so "HH:mm t"
    // loses " t".
    for (qsizetype i = findField(tokens, QLatin1Char('t')); i >= 0;
         i = findField(tokens, QLatin1Char('t'), i)) {
        tokens.removeAt(i);
        if (i > 0 && tokens.at(i - 1).field.isNull() && tokens.at(i - 1).raw.trimmed().isEmpty())
            tokens.removeAt(--i);
        else if (i < tokens.size() && tokens.at(i).field.isNull() &&
                 tokens.at(i).raw.trimmed().isEmpty())
            tokens.removeAt(i);
    }
}

QString join(const QList<FormatToken>& tokens)
{
    QString out;
    for (const FormatToken& t : tokens)
        out += t.raw;
    // Blanks left at either end are trimmed off.
    return out.trimmed();
}

} // namespace

double dateValueOf(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    return toDateValue({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
}

std::int64_t linearSeconds(double dateValue)
{
    // Whole days and the day's fraction are converted separately, and the fraction is rounded to
    // the nearest second: 2.25 gives 2 × 86400 plus a quarter of kSecondsPerDay.
    const double whole = std::trunc(dateValue);
    const double fraction = std::fabs(dateValue - whole);
    return static_cast<std::int64_t>(whole) * kDay + std::llround(fraction * kSecondsPerDay);
}

QString timeFormat(const QLocale& locale)
{
    QList<FormatToken> tokens = tokenize(locale.timeFormat(QLocale::ShortFormat));
    addSeconds(tokens);
    if (findField(tokens, QLatin1Char('s')) < 0) // a short format without minutes: unheard of
        tokens = tokenize(locale.timeFormat(QLocale::LongFormat));
    removeTimeZone(tokens);
    return join(tokens);
}

QString timeText(double dateValue, const QLocale& locale)
{
    return timeTextOfSeconds(linearSeconds(dateValue), locale);
}

QString timeTextOfSeconds(std::int64_t seconds, const QLocale& locale)
{
    // The double remainder keeps the result in 0..86399 for negative seconds too: -1 becomes
    // 86399, which a 24-hour format shows as 23:59:59.
    const auto ofDay = static_cast<int>(((seconds % kDay) + kDay) % kDay);
    return locale.toString(QTime(ofDay / 3600, ofDay / 60 % 60, ofDay % 60), timeFormat(locale));
}

QString countdownText(std::int64_t seconds)
{
    // Whole days are dropped, the sign is ignored and zero parts are left out: 3661 gives
    // "1時間1分1秒", 3600 gives "1時間", and 0 gives an empty text.
    const std::int64_t ofDay = (seconds < 0 ? -seconds : seconds) % kDay;
    QString text;
    if (const std::int64_t h = ofDay / 3600; h != 0)
        text += QString::number(h) + QStringLiteral("時間");
    if (const std::int64_t m = ofDay / 60 % 60; m != 0)
        text += QString::number(m) + QStringLiteral("分");
    if (const std::int64_t s = ofDay % 60; s != 0)
        text += QString::number(s) + QStringLiteral("秒");
    return text;
}

QString toolTipText(const QString& countdown)
{
    // A countdown of "5分" gives "あと5分後に変更".
    return QStringLiteral("あと") + countdown + QStringLiteral("後に変更");
}

} // namespace vernoa::ScheduleTexts
