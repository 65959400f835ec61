#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace vernoa {

// The icon resource the timer state takes: 101 while timed changes are off, 102 while they
// are on. None until the state has been applied once (the window keeps the application icon).
enum class TimerIcon : int
{
    None = 0,
    Off = 101,
    On = 102,
};

// The change schedule: the interval field and its spinner, the "タイマー有効" box, the
// one-second timer, the due-time rule and the countdown, with the texts they put into the
// labels Label4, Label6 and Label7 and into the tray icon's tooltip.
//
// Widget-free. The owner forwards the user's edits, sets the moment of the last change after
// every change and runs its change command when `changeDue` is emitted; it mirrors the
// outputs whenever `stateChanged` is emitted.
//
// The last change is a pair of date values (days since 1899-12-30, the fraction being the time
// of day) whose sum is the moment: after start-up the time holds the full date and time and
// the date 0, after a change the time holds the time of day only and the date the date only.
class ChangeSchedule : public QObject
{
    Q_OBJECT
public:
    // The current local date and time; tests pass a settable one.
    using NowSource = std::function<QDateTime()>;

    static constexpr int kTickMilliseconds = 1000;

    // `intervalText` is the interval field's text before the settings are restored.
    ChangeSchedule(NowSource now, const QString& intervalText, QObject* parent = nullptr);
    ~ChangeSchedule() override;

    // The locale whose time format the time labels use (the system's by default).
    void setLocale(const QLocale& locale);

    // --- The interval field and its spinner ---

    // The field's text changed (typed, or set by the program). Runs the interval rule (see
    // IntervalField), moves the spinner and shows the next change time in Label6, whether
    // or not timed changes are on. Nothing happens when the text is the one already held.
    // Returns the text the field holds afterwards.
    QString setIntervalText(const QString& text);
    // The spinner's arrows: the field takes the new value's decimal text (kept in 1..999).
    void setSpinnerValue(int value);
    QString intervalText() const { return m_intervalText; }
    int spinnerValue() const { return m_spinnerValue; }
    // I: the field's number rounded to an integer, ties to even ("2.5" counts as 2).
    int intervalMinutes() const;

    // --- The last change ---

    // Sets both date values and shows the last change in Label4 and the next one in Label6.
    void setLastChange(double lastChangeDate, double lastChangeTime);
    // The start is the last change: the time takes the full current date and time, the date 0.
    void stampStart();
    // A change happened now: the time takes the time of day, the date the date.
    void stampChange();
    double lastChangeDate() const { return m_lastChangeDate; }
    double lastChangeTime() const { return m_lastChangeTime; }
    // Seconds from now to the due moment; 0 or less when a change is due.
    std::int64_t secondsUntilDue() const;

    // --- "タイマー有効" and the timer ---

    // The box was set (clicked, restored, toggled from the tray): runs applyTimerState.
    void setTimerEnabled(bool on);
    // Inverts the box and runs applyTimerState (a left click on the tray icon).
    void toggleTimer();
    bool isTimerEnabled() const { return m_timerEnabled; }
    // On: the timer runs, Label6 shows the next change time, icon 102. Off: the timer stops,
    // Label6 shows "--:--:--" and Label7 "--時間--分--秒", icon 101. Both: the tooltip is made
    // from Label7 as it is now.
    void applyTimerState();
    bool isTimerRunning() const { return m_timer.isActive(); }

    // Label7 back to "--時間--分--秒", tooltip untouched (the end of the load sequence).
    void resetCountdown();

    // --- Outputs ---

    QString lastChangeText() const { return m_lastChangeText; } // Label4
    QString nextChangeText() const { return m_nextChangeText; } // Label6
    QString remainingText() const { return m_remainingText; }   // Label7
    // The tooltip as last handed to the tray: set by applyTimerState and by every tick.
    QString toolTip() const { return m_toolTip; }
    TimerIcon icon() const { return m_icon; }

public slots:
    // One tick of the timer: runs the change when it is due (once per tick, never nested),
    // then rebuilds the countdown and the tooltip from the due moment computed before the
    // change, so the tick that changes shows what was left at its start. Past the due moment
    // with no change made (nothing to change), the countdown shows "--時間--分--秒" rather
    // than count up.
    void tick();

signals:
    // A change is due: the owner runs its change command, which calls stampChange().
    void changeDue();
    // One or more outputs (texts, spinner, icon, tooltip, timer) may have changed.
    void stateChanged();

private:
    std::int64_t dueSeconds() const;
    std::int64_t nowSeconds() const;
    void showNextChange();

    NowSource m_now;
    QLocale m_locale = QLocale::system();
    QTimer m_timer{this}; // Timer1

    QString m_intervalText;
    int m_spinnerValue = 0;
    double m_lastChangeDate = 0;
    double m_lastChangeTime = 0;
    bool m_timerEnabled = false;
    bool m_inTick = false;
    std::uint64_t m_stamps = 0; // last changes set so far: tells a tick whether its change came

    // The labels' texts before the program sets them, as the window is designed.
    QString m_lastChangeText = QStringLiteral("12:59:59");
    QString m_nextChangeText = QStringLiteral("12:59:59");
    QString m_remainingText = QStringLiteral("12時間59分59秒");
    QString m_toolTip;
    TimerIcon m_icon = TimerIcon::None;
};

} // namespace vernoa
