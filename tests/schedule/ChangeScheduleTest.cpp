#include "schedule/ChangeSchedule.h"
#include "QtPrinters.h"
#include "common/DateValue.h"
#include "schedule/ScheduleTexts.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimerEvent>
#include <gtest/gtest.h>

using namespace vernoa;

namespace {

const QDate kDay(2026, 12, 13);

QDateTime at(int h, int m, int s, int dayOffset = 0)
{
    return QDateTime(kDay.addDays(dayOffset), QTime(h, m, s));
}

// A schedule on a settable clock, in the Japanese time format, whose change command behaves
// like the real one: it stamps the moment of the change.
class ScheduleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        schedule.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        QObject::connect(&schedule, &ChangeSchedule::changeDue, [this] {
            ++changes;
            if (stampsOnChange)
                schedule.stampChange();
        });
    }

    // Last change at 09:00:00 with a 10-minute interval, timed changes on.
    void startAtNine()
    {
        now = at(9, 0, 0);
        schedule.stampChange();
        schedule.setIntervalText(QStringLiteral("10"));
        schedule.setTimerEnabled(true);
    }

    void tickAt(const QDateTime& moment)
    {
        now = moment;
        schedule.tick();
    }

    QDateTime now = at(9, 0, 0);
    // The designed starting interval.
    ChangeSchedule schedule{[this] { return now; }, QStringLiteral("10")};
    int changes = 0;
    bool stampsOnChange = true;
};

} // namespace

TEST_F(ScheduleTest, IntervalTextIsCorrectedAndTheSpinnerAndNextChangeFollow)
{
    const struct
    {
        const char* typed;
        const char* held;
        int spinner;
        int minutes;
        const char* next;
    } cases[] = {
        {"0", "1", 1, 1, "9:01:00"},          {"abc", "1", 1, 1, "9:01:00"},
        {"1000", "999", 999, 999, "1:39:00"}, {"2.5", "2.5", 2, 2, "9:02:00"},
        {"3.5", "3.5", 4, 4, "9:04:00"},      {"15", "15", 15, 15, "9:15:00"},
        {"", "1", 1, 1, "9:01:00"},           {"-3", "1", 1, 1, "9:01:00"},
    };
    now = at(9, 0, 0);
    schedule.stampChange();
    for (const auto& c : cases) {
        schedule.setIntervalText(QStringLiteral("10")); // a known text, so each row is a change
        EXPECT_EQ(schedule.setIntervalText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.held))
            << c.typed;
        EXPECT_EQ(schedule.intervalText(), QString::fromUtf8(c.held)) << c.typed;
        EXPECT_EQ(schedule.spinnerValue(), c.spinner) << c.typed;
        EXPECT_EQ(schedule.intervalMinutes(), c.minutes) << c.typed;
        EXPECT_EQ(schedule.nextChangeText(), QString::fromUtf8(c.next)) << c.typed;
    }
}

TEST_F(ScheduleTest, TheSpinnerWritesItsNumberIntoTheField)
{
    const struct
    {
        int value;
        const char* text;
    } cases[] = {{11, "11"}, {0, "1"}, {1000, "999"}, {1, "1"}, {999, "999"}, {-7, "1"}};
    for (const auto& c : cases) {
        schedule.setSpinnerValue(c.value);
        EXPECT_EQ(schedule.intervalText(), QString::fromUtf8(c.text)) << c.value;
        EXPECT_EQ(schedule.spinnerValue(), QString::fromUtf8(c.text).toInt()) << c.value;
    }
}

TEST_F(ScheduleTest, SettingTheSameIntervalTextIsNoChange)
{
    startAtNine();
    schedule.setTimerEnabled(false);
    QSignalSpy changed(&schedule, &ChangeSchedule::stateChanged);
    schedule.setIntervalText(QStringLiteral("10"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(schedule.nextChangeText(), ScheduleTexts::kNoTime);
    // A different text is a change and shows the next change time even with the timer off.
    schedule.setIntervalText(QStringLiteral("20"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("9:20:00"));
}

TEST_F(ScheduleTest, CountsDownAndChangesWhenTheDueMomentIsReached)
{
    startAtNine();
    EXPECT_EQ(schedule.lastChangeText(), QStringLiteral("9:00:00"));
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("9:10:00"));
    EXPECT_EQ(schedule.icon(), TimerIcon::On);
    EXPECT_TRUE(schedule.isTimerRunning());

    const struct
    {
        QTime time;
        const char* remaining;
        int changesSoFar;
        const char* last;
        const char* next;
    } steps[] = {
        {QTime(9, 0, 1), "9分59秒", 0, "9:00:00", "9:10:00"},
        {QTime(9, 5, 30), "4分30秒", 0, "9:00:00", "9:10:00"},
        {QTime(9, 9, 0), "1分", 0, "9:00:00", "9:10:00"},
        {QTime(9, 9, 59), "1秒", 0, "9:00:00", "9:10:00"},
        // The tick that changes counts from the due moment it computed before the change.
        {QTime(9, 10, 0), "", 1, "9:10:00", "9:20:00"},
        {QTime(9, 10, 1), "9分59秒", 1, "9:10:00", "9:20:00"},
        {QTime(9, 15, 0), "5分", 1, "9:10:00", "9:20:00"},
    };
    for (const auto& s : steps) {
        const std::string when = s.time.toString().toStdString();
        tickAt(QDateTime(kDay, s.time));
        EXPECT_EQ(schedule.remainingText(), QString::fromUtf8(s.remaining)) << when;
        EXPECT_EQ(schedule.toolTip(), QStringLiteral("あと") + QString::fromUtf8(s.remaining) +
                                          QStringLiteral("後に変更"))
            << when;
        EXPECT_EQ(changes, s.changesSoFar) << when;
        EXPECT_EQ(schedule.lastChangeText(), QString::fromUtf8(s.last)) << when;
        EXPECT_EQ(schedule.nextChangeText(), QString::fromUtf8(s.next)) << when;
    }
    EXPECT_EQ(schedule.lastChangeDate(), datePart(ScheduleTexts::dateValueOf(at(9, 10, 0))));
    EXPECT_EQ(secondsOfDay(schedule.lastChangeTime()), 9 * 3600 + 10 * 60);
}

TEST_F(ScheduleTest, TurningTheTimerOffShowsDashesAndTheGreyIcon)
{
    startAtNine();
    tickAt(at(9, 5, 30));
    schedule.setTimerEnabled(false);
    EXPECT_FALSE(schedule.isTimerRunning());
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("--:--:--"));
    EXPECT_EQ(schedule.remainingText(), QStringLiteral("--時間--分--秒"));
    EXPECT_EQ(schedule.icon(), TimerIcon::Off);
    EXPECT_EQ(schedule.toolTip(), QStringLiteral("あと--時間--分--秒後に変更"));
    EXPECT_EQ(static_cast<int>(schedule.icon()), 101);

    // On again: the next change is counted from the last change, not from now.
    now = at(9, 7, 0);
    schedule.toggleTimer();
    EXPECT_TRUE(schedule.isTimerEnabled());
    EXPECT_TRUE(schedule.isTimerRunning());
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("9:10:00"));
    EXPECT_EQ(static_cast<int>(schedule.icon()), 102);
    // Until the first tick the countdown still shows the dashes.
    EXPECT_EQ(schedule.toolTip(), QStringLiteral("あと--時間--分--秒後に変更"));
    tickAt(at(9, 7, 1));
    EXPECT_EQ(schedule.toolTip(), QStringLiteral("あと2分59秒後に変更"));
}

TEST_F(ScheduleTest, TurningTheTimerOnWhenTheDueMomentHasPassedChangesAtTheNextTick)
{
    startAtNine();
    schedule.setTimerEnabled(false);
    now = at(9, 30, 0);
    schedule.setTimerEnabled(true);
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("9:10:00"));
    EXPECT_EQ(changes, 0);
    tickAt(at(9, 30, 1));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("9:40:01"));
}

TEST_F(ScheduleTest, AnEditedIntervalCountsFromTheLastChange)
{
    startAtNine();
    tickAt(at(9, 5, 0));
    schedule.setIntervalText(QStringLiteral("3"));
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("9:03:00"));
    tickAt(at(9, 5, 1));
    EXPECT_EQ(changes, 1);
    schedule.setIntervalText(QStringLiteral("30"));
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("9:35:01"));
}

TEST_F(ScheduleTest, ASuspendOrClockJumpPastTheDueMomentGivesOneChange)
{
    const struct
    {
        const char* what;
        QDateTime resumedAt;
        const char* next;
    } cases[] = {
        {"just past", at(9, 10, 5), "9:20:05"},
        {"three hours", at(12, 0, 0), "12:10:00"},
        {"overnight", at(7, 30, 0, 1), "7:40:00"},
        {"a week", at(9, 0, 0, 7), "9:10:00"},
    };
    for (const auto& c : cases) {
        changes = 0;
        startAtNine();
        tickAt(at(9, 2, 0));
        tickAt(c.resumedAt);
        for (int s = 1; s <= 5; ++s)
            tickAt(c.resumedAt.addSecs(s));
        EXPECT_EQ(changes, 1) << c.what;
        EXPECT_EQ(schedule.nextChangeText(), QString::fromUtf8(c.next)) << c.what;
        EXPECT_EQ(schedule.remainingText(), QStringLiteral("9分55秒")) << c.what;
    }
}

TEST_F(ScheduleTest, ATickInsideTheChangeDoesNotStartASecondChange)
{
    // The change command runs a nested event loop (a slow desktop call) in which the timer
    // fires again before the change is stamped.
    startAtNine();
    stampsOnChange = false;
    QObject::connect(&schedule, &ChangeSchedule::changeDue, [this] {
        tickAt(now.addSecs(1));
        schedule.stampChange();
    });
    tickAt(at(9, 10, 0));
    EXPECT_EQ(changes, 1);
    tickAt(at(9, 10, 2));
    EXPECT_EQ(changes, 1);
}

TEST_F(ScheduleTest, ACommandThatChangesNothingIsAskedAgainAtTheNextTick)
{
    // With an empty folder the command changes nothing and stamps nothing; the timer keeps
    // asking, so pictures added later are shown without waiting another interval.
    startAtNine();
    stampsOnChange = false;
    tickAt(at(9, 10, 0));
    tickAt(at(9, 10, 1));
    EXPECT_EQ(changes, 2);
    stampsOnChange = true;
    tickAt(at(9, 10, 2));
    tickAt(at(9, 10, 3));
    EXPECT_EQ(changes, 3);
}

TEST_F(ScheduleTest, PastTheDueMomentWithNothingChangedTheCountdownShowsDashes)
{
    // An empty folder, or one that went away: the change is tried at every tick and changes
    // nothing. The countdown must not count up from the due moment as if time were left.
    const QString dashes = QStringLiteral("--時間--分--秒");
    const struct
    {
        QTime time;
        bool changes; // the change command stamps a change at this tick
        const char* remaining;
    } steps[] = {
        {QTime(9, 9, 59), false, "1秒"},
        {QTime(9, 10, 0), false, ""}, // the due moment itself: nothing is left
        {QTime(9, 10, 1), false, "--時間--分--秒"},
        {QTime(9, 10, 30), false, "--時間--分--秒"},
        {QTime(9, 14, 0), false, "--時間--分--秒"},
        {QTime(10, 30, 0), false, "--時間--分--秒"},
        // Pictures again: the change comes, and the countdown runs from it.
        {QTime(10, 30, 1), true, nullptr}, // the tick that changes: what was left at its start
        {QTime(10, 30, 2), false, "9分59秒"},
        {QTime(10, 35, 1), false, "5分"},
    };
    startAtNine();
    int tries = 0;
    for (const auto& s : steps) {
        const std::string when = s.time.toString().toStdString();
        stampsOnChange = s.changes;
        tickAt(QDateTime(kDay, s.time));
        if (s.time >= QTime(9, 10, 0) && s.time <= QTime(10, 30, 1))
            ++tries;
        EXPECT_EQ(changes, tries) << when;
        if (!s.remaining)
            continue;
        EXPECT_EQ(schedule.remainingText(), QString::fromUtf8(s.remaining)) << when;
        // The tray tells the same as the window.
        EXPECT_EQ(schedule.toolTip(), QStringLiteral("あと") + QString::fromUtf8(s.remaining) +
                                          QStringLiteral("後に変更"))
            << when;
    }
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("10:40:01"));

    // The same when timed changes are turned on long after the due moment and nothing can
    // change, and when the change is still being composed a tick after it was asked for.
    schedule.setTimerEnabled(false);
    stampsOnChange = false;
    now = at(11, 0, 0);
    schedule.setTimerEnabled(true);
    tickAt(at(11, 0, 1));
    EXPECT_EQ(schedule.remainingText(), dashes);
    EXPECT_EQ(schedule.toolTip(), QStringLiteral("あと--時間--分--秒後に変更"));
    EXPECT_EQ(schedule.icon(), TimerIcon::On);
    schedule.stampChange(); // the composition ends between two ticks
    tickAt(at(11, 0, 2));
    EXPECT_EQ(schedule.remainingText(), QStringLiteral("9分59秒"));
}

TEST_F(ScheduleTest, TheStartStampsTheFullMomentAsTheLastChange)
{
    now = at(23, 55, 0);
    schedule.stampStart();
    EXPECT_EQ(schedule.lastChangeDate(), 0.0);
    EXPECT_EQ(schedule.lastChangeTime(), ScheduleTexts::dateValueOf(now));
    EXPECT_EQ(schedule.lastChangeText(), QStringLiteral("23:55:00"));
    EXPECT_EQ(schedule.nextChangeText(), QStringLiteral("0:05:00"));
    schedule.setTimerEnabled(true);
    // Past midnight the due moment of the day before is still 10 minutes after the start.
    tickAt(at(0, 4, 59, 1));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(schedule.remainingText(), QStringLiteral("1秒"));
    tickAt(at(0, 5, 0, 1));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(schedule.lastChangeDate(), datePart(ScheduleTexts::dateValueOf(at(0, 0, 0, 1))));
    EXPECT_EQ(secondsOfDay(schedule.lastChangeTime()), 5 * 60);
    EXPECT_LT(schedule.lastChangeTime(), 1.0);
}

TEST_F(ScheduleTest, TheTimerTicksTheScheduleOnlyWhileOn)
{
    auto* timer = schedule.findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isActive());
    startAtNine();
    ASSERT_TRUE(timer->isActive());
    // Deliver the timer's own event instead of waiting a second for it.
    now = at(9, 10, 0);
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    EXPECT_EQ(changes, 1);
    schedule.setTimerEnabled(false);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(ScheduleTest, BeforeTheStateIsAppliedTheDesignedTextsShow)
{
    EXPECT_EQ(schedule.icon(), TimerIcon::None);
    EXPECT_EQ(schedule.intervalText(), QStringLiteral("10"));
    EXPECT_EQ(schedule.remainingText(), QStringLiteral("12時間59分59秒"));
    startAtNine();
    schedule.resetCountdown();
    EXPECT_EQ(schedule.remainingText(), QStringLiteral("--時間--分--秒"));
    // The tooltip keeps what applyTimerState gave it until the next tick.
    EXPECT_EQ(schedule.toolTip(), QStringLiteral("あと12時間59分59秒後に変更"));
}
