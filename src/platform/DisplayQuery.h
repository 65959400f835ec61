#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <utility>

namespace vernoa {

// The current mode of the primary display, in physical pixels. Asked afresh each time.
struct DisplayMode
{
    int width = 0;
    int height = 0;
    int depth = 0;               // bits per pixel
    double devicePixelRatio = 1; // physical pixels per logical (96 dpi) pixel
};

// One monitor of the desk. Geometry in physical pixels, in the desktop's coordinates: the
// primary monitor need not be at 0,0, and others may lie left of or above it (negative).
struct Monitor
{
    Monitor() = default;
    Monitor(QString name, QRect geometry, double scale = 1, bool primary = false,
            QRect spannedPlace = {})
        : name(std::move(name)), geometry(geometry), scale(scale), primary(primary),
          spannedPlace(spannedPlace)
    {
    }

    QString name;     // as the system names the output ("HDMI-1", "HEADLESS-2", "\\.\DISPLAY2")
    QRect geometry;   // position and size in physical pixels
    double scale = 1; // the desktop's scale for it (physical pixels per logical pixel)
    bool primary = false;
    // Where its part of one picture over the whole desk lies, where the desktop does not lay
    // such a picture out in physical pixels: GNOME's logical layout stretches it over the
    // logical desk, so each monitor's part is its logical rectangle times the largest scale
    // (1:1 on the monitors of that scale). Empty: `geometry`.
    QRect spannedPlace;

    QRect placeOnSpanned() const { return spannedPlace.isEmpty() ? geometry : spannedPlace; }

    bool operator==(const Monitor&) const = default;
};

class DisplayQuery
{
public:
    virtual ~DisplayQuery() = default;
    // The primary monitor's mode: its canvas is WallPaper.bmp.
    virtual DisplayMode current() const = 0;
    // Every monitor, the primary first. Asked afresh each time. The default is the primary
    // alone, at 0,0 with current()'s size.
    virtual QList<Monitor> monitors() const;
};

// Through QScreen: logical size times the device pixel ratio, for platforms without a better
// source (Wayland, offscreen). Rounding can be one pixel off under fractional scale factors.
class ScreenDisplayQuery : public DisplayQuery
{
public:
    DisplayMode current() const override;
    // Every QScreen, through physicalMonitors().
    QList<Monitor> monitors() const override;
};

// A screen as Qt reports it: geometry in logical pixels, and its device pixel ratio.
struct LogicalScreen
{
    QString name;
    QRect geometry;
    double scale = 1;
    bool primary = false;
};

// The monitors in physical pixels, the primary first, from screens in logical ones. Each size is
// the logical size times that screen's own scale. The positions Wayland (and Qt's own scale
// factor) give are logical, shared by screens of different scales: the desk's axes are
// stretched piece by piece, each piece by the largest scale of the screens over it, so screens
// side by side or stacked stay touching, without gap or overlap, and 0 stays at 0.
QList<Monitor> physicalMonitors(const QList<LogicalScreen>& screens);

} // namespace vernoa
