#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QScreen;

namespace vernoa {

// Notices monitors being added, removed, made primary or given another size or place, and says
// so once they have settled: a monitor plugged in, or a new arrangement, comes as a burst of
// notifications over a second or so, and the wallpaper is composed once for the result.
class MonitorWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSettleTime{2000};

    explicit MonitorWatch(std::chrono::milliseconds settleTime = kSettleTime,
                          QObject* parent = nullptr);

    // Follows the application's screens (QGuiApplication's and each QScreen's notifications).
    void watchScreens();
    // One notification of the burst: the settle time starts again.
    void noteChange();
    // A notification arrived and the monitors have not settled yet.
    bool isSettling() const { return m_settle.isActive(); }

signals:
    // The monitors changed and then stayed as they are for the settle time.
    void settled();

private:
    void followScreen(QScreen* screen);

    QTimer m_settle;
};

} // namespace vernoa
