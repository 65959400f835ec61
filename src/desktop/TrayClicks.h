#pragma once

#include <QObject>
#include <QTimer>

namespace vernoa {

// A mouse action on the tray icon, as the tray host reports it.
enum class TrayClick
{
    Single,  // left click (Qt's Trigger)
    Double,  // left double-click
    Context, // right click
    Middle,
    Other,
};

// What the tray icon's clicks mean: a left click turns timed changes on or off, a left
// double-click opens the window and leaves timed changes as they were, a right click changes
// the wallpaper now.
//
// Hosts that report double-clicks (Windows, the XEmbed trays) report the first press of a
// double-click as a single click first. With `deferSingleClick` on, a single click waits for
// the double-click time before it toggles, and a double-click within that time cancels it: the
// timer state never flickers and the icon never flashes red. Where no double-click can come
// (the D-Bus StatusNotifierItem hosts) a single click toggles at once. Either way, a
// double-click that finds no waiting click undoes the toggle of the click before it, so the
// net effect is always right.
class TrayClicks : public QObject
{
    Q_OBJECT
public:
    explicit TrayClicks(QObject* parent = nullptr);

    void setDeferSingleClick(bool defer);
    bool defersSingleClick() const { return m_defer; }
    // How long a single click waits: the platform's double-click time and a little for the
    // second press to travel from the tray host.
    void setDeferral(int milliseconds);
    int deferral() const { return m_pending.interval(); }
    static int defaultDeferral();

    bool hasPendingClick() const { return m_waiting; }

public slots:
    void clicked(vernoa::TrayClick click);
    // The waiting single click's time is up: it toggles now. Nothing when none is waiting.
    void commitPendingClick();
    void cancelPendingClick();

signals:
    void toggleTimerRequested();
    void showWindowRequested();
    void changeNowRequested();

private:
    QTimer m_pending{this};
    bool m_waiting = false;
    bool m_defer = true;
};

} // namespace vernoa
