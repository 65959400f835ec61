#include "ChangeSchedule.h"

#include "IntervalField.h"
#include "ScheduleTexts.h"
#include "common/DateValue.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>

#include <algorithm>

namespace vernoa {

Q_LOGGING_CATEGORY(lcSchedule, "vernoa.schedule", QtWarningMsg)

using namespace ScheduleTexts;

ChangeSchedule::ChangeSchedule(NowSource now, const QString& intervalText, QObject* parent)
    : QObject(parent), m_now(std::move(now)), m_intervalText(intervalText),
      m_spinnerValue(IntervalField::minutes(intervalText))
{
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(kTickMilliseconds);
    // The countdown is read to the second; a coarse timer may slip by up to 5 % and make the
    // label skip a second now and then.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ChangeSchedule::tick);
}

ChangeSchedule::~ChangeSchedule() = default;

void ChangeSchedule::setLocale(const QLocale& locale)
{
    m_locale = locale;
}

QString ChangeSchedule::setIntervalText(const QString& text)
{
    if (text == m_intervalText)
        return m_intervalText;
    m_intervalText = IntervalField::corrected(text);
    m_spinnerValue = IntervalField::minutes(m_intervalText);
    showNextChange();
    qCDebug(lcSchedule) << "interval" << text << "->" << m_intervalText;
    emit stateChanged();
    return m_intervalText;
}

void ChangeSchedule::setSpinnerValue(int value)
{
    setIntervalText(
        QString::number(std::clamp(value, IntervalField::kMinimum, IntervalField::kMaximum)));
}

int ChangeSchedule::intervalMinutes() const
{
    return IntervalField::minutes(m_intervalText);
}

void ChangeSchedule::setLastChange(double lastChangeDate, double lastChangeTime)
{
    m_lastChangeDate = lastChangeDate;
    m_lastChangeTime = lastChangeTime;
    ++m_stamps;
    m_lastChangeText = timeText(m_lastChangeTime, m_locale);
    showNextChange();
    emit stateChanged();
}

void ChangeSchedule::stampStart()
{
    setLastChange(0, dateValueOf(m_now()));
}

void ChangeSchedule::stampChange()
{
    const double now = dateValueOf(m_now());
    setLastChange(datePart(now), timePart(now));
}

std::int64_t ChangeSchedule::secondsUntilDue() const
{
    return dueSeconds() - nowSeconds();
}

void ChangeSchedule::setTimerEnabled(bool on)
{
    m_timerEnabled = on;
    applyTimerState();
}

void ChangeSchedule::toggleTimer()
{
    setTimerEnabled(!m_timerEnabled);
}

void ChangeSchedule::applyTimerState()
{
    if (m_timerEnabled) {
        if (!m_timer.isActive())
            m_timer.start();
        showNextChange();
        m_icon = TimerIcon::On;
    } else {
        m_timer.stop();
        m_nextChangeText = kNoTime;
        m_remainingText = kNoCountdown;
        m_icon = TimerIcon::Off;
    }
    m_toolTip = toolTipText(m_remainingText);
    emit stateChanged();
}

void ChangeSchedule::resetCountdown()
{
    m_remainingText = kNoCountdown;
    emit stateChanged();
}

void ChangeSchedule::tick()
{
    // The change command may open a nested event loop (a message, a slow desktop call) in
    // which this timer fires again; one due moment must give one change, never a second one
    // from inside the first.
    if (m_inTick)
        return;
    const QScopedValueRollback<bool> guard(m_inTick, true);

    const std::int64_t due = dueSeconds();
    const std::int64_t now = nowSeconds();
    const std::uint64_t stampsBefore = m_stamps;
    if (now >= due) {
        // After a suspend or a clock jump the moment may be long past; the change stamps a new
        // last change, so the next due moment lies an interval ahead of now, not of the old
        // one: one change, not one for every interval missed.
        qCDebug(lcSchedule) << "change due" << (now - due) << "s ago";
        emit changeDue();
    }
    if (m_timerEnabled) {
        // A due change that did not come (nothing to show: an empty folder, one that went away)
        // leaves the last change where it was, and counting from it would count up past the due
        // moment as if time were left. The countdown shows the dashes instead until a change
        // comes; the change is tried again at every tick. A change still being composed is
        // shown the same way for the moment it takes.
        const bool waiting = now > due && m_stamps == stampsBefore;
        m_remainingText = waiting ? kNoCountdown : countdownText(due - now);
    }
    m_toolTip = toolTipText(m_remainingText);
    emit stateChanged();
}

std::int64_t ChangeSchedule::dueSeconds() const
{
    return linearSeconds(m_lastChangeDate + m_lastChangeTime) +
           static_cast<std::int64_t>(intervalMinutes()) * 60;
}

std::int64_t ChangeSchedule::nowSeconds() const
{
    return linearSeconds(dateValueOf(m_now()));
}

void ChangeSchedule::showNextChange()
{
    m_nextChangeText = timeTextOfSeconds(dueSeconds(), m_locale);
}

} // namespace vernoa
