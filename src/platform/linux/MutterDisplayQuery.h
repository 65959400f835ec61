#pragma once

#include "platform/DisplayQuery.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace vernoa {

// GNOME's display configuration (org.gnome.Mutter.DisplayConfig.GetCurrentState), as much of
// it as says where each monitor is and how many pixels it has.
struct MutterState
{
    // Mutter's "layout-mode", by its numbers on the bus.
    enum class Layout : quint32
    {
        // Positions in logical pixels, each monitor scaled by its own factor (the experimental
        // "scale-monitor-framebuffer" layout that fractional scaling switches on).
        Logical = 1,
        // GNOME's default: positions in physical pixels, the scale only enlarging what is drawn.
        Physical = 2,
    };
    Layout layout = Layout::Physical;
    QHash<QString, QSize> currentModes; // each connector's current mode, physical pixels
    struct LogicalMonitor
    {
        QPoint position;
        double scale = 1;
        quint32 transform = 0; // 1, 3, 5 and 7 turn the monitor a quarter
        bool primary = false;
        QStringList connectors; // more than one when mirrored
    };
    QList<LogicalMonitor> logicalMonitors;
};

// The monitors of that configuration, in physical pixels, the primary first: each the size of
// its current mode (turned with the monitor), where it is on the desk. A monitor whose mode is
// not known is left out.
QList<Monitor> mutterMonitors(const MutterState& state);

// The monitors as GNOME Shell has them, on Wayland. What Qt reports there is not enough: under
// GNOME's default layout a monitor scaled by 2 is reported at its physical size with a device
// pixel ratio of 2 as well, and under the logical layout at half its size with the same ratio;
// only Mutter's own configuration tells the two apart. Where Mutter does not answer (another
// compositor), Qt's screens, as ScreenDisplayQuery has them.
class MutterDisplayQuery : public ScreenDisplayQuery
{
public:
    explicit MutterDisplayQuery(QDBusConnection bus = QDBusConnection::sessionBus());
    DisplayMode current() const override;
    QList<Monitor> monitors() const override;

private:
    // Asked afresh each time, as the monitors may have changed; empty when Mutter does not
    // answer.
    QList<Monitor> fromMutter() const;

    QDBusConnection m_bus;
};

} // namespace vernoa
