#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

namespace vernoa {

// How a request to show a picture as the desktop wallpaper ended.
enum class WallpaperOutcome
{
    Applied,     // the desktop was told and accepted
    Unsupported, // no way to set a wallpaper here (or the desktop's service is missing)
    Failed,      // a way exists but this attempt did not work
};

// The outcome with a reason the user can read (Japanese, like the rest of the window).
struct WallpaperResult
{
    WallpaperOutcome outcome = WallpaperOutcome::Failed;
    // The desktop or mechanism that was used, e.g. "GNOME (GSettings)", for messages and logs.
    QString backend;
    // Empty when applied; otherwise what went wrong, in words for the user.
    QString reason;
    // True when the desktop keeps the wallpaper by itself after a restart or a new login. False
    // for the X11 root window, sway and Hyprland: they forget it, so WallPaper.bmp has to be
    // applied again when the program starts.
    bool persistent = true;

    bool ok() const { return outcome == WallpaperOutcome::Applied; }

    static WallpaperResult applied(const QString& backend, bool persistent);
    static WallpaperResult unsupported(const QString& backend, const QString& reason);
    static WallpaperResult failed(const QString& backend, const QString& reason);
};

// One monitor's canvas file.
struct MonitorCanvas
{
    QString monitor; // the monitor's name, as Monitor::name
    QRect geometry;  // where the monitor is on the desk, physical pixels
    QString path;    // its canvas, composed at geometry's size
};

// What a change wrote: the primary monitor's canvas (WallPaper.bmp), each monitor's canvas, and
// for desktops that take one picture for the whole desk, one canvas spanning every monitor.
// With one monitor, `monitors` holds the primary alone and `spanned` is empty; so it is when
// the desktop takes no spanned canvas (WallpaperSetter::takesSpannedCanvas()).
struct WallpaperFiles
{
    QString primary;
    QList<MonitorCanvas> monitors; // the primary first; its path is `primary`
    QString spanned;               // empty with one monitor, or when no desktop takes it
    QRect desk;                    // the spanned canvas's place: every monitor's bounding box

    bool severalMonitors() const { return monitors.size() > 1; }
};

// Shows a picture file as the desktop wallpaper. One implementation per desktop; which one
// runs is decided by chooseWallpaperBackend() (SessionDescription.h).
//
// The file is WallPaper.bmp, always under the same name. The caller writes it atomically (a
// temporary file renamed over the old one) before every apply(); a backend whose desktop only
// notices a new path takes care of that itself, so the caller never needs to know.
class WallpaperSetter
{
public:
    using Completion = std::function<void(const WallpaperResult&)>;

    virtual ~WallpaperSetter() = default;

    // A short name for the mechanism, as WallpaperResult::backend.
    virtual QString backendName() const = 0;

    // Whether a wallpaper set through this backend survives a restart of the desktop; when it
    // does not, the caller applies WallPaper.bmp again at start-up.
    virtual bool persistsAcrossRestart() const = 0;

    // Applies the picture at imagePath (an absolute path). `done` runs exactly once with the
    // outcome: before apply() returns for every backend except the desktop portal, which
    // answers when the desktop does (possibly after asking the user). If the setter is
    // destroyed first, `done` is not called.
    virtual void apply(const QString& imagePath, Completion done) = 0;
    // Applies the canvases of every monitor, each the way the desktop takes it. The default,
    // for desktops with one picture and no spanning, applies the primary's canvas.
    virtual void applyFiles(const WallpaperFiles& files, Completion done)
    {
        apply(files.primary, std::move(done));
    }
    // Whether applyFiles() shows the spanned canvas when there are several monitors. Composing
    // and writing a picture of the whole desk costs more than any one monitor's canvas, so it
    // is made only for a desktop that shows it.
    virtual bool takesSpannedCanvas() const { return false; }
};

// Applies and waits for the outcome. Runs a local event loop only while a backend has not
// answered yet (the portal), so prefer apply() with a completion where re-entrancy matters.
WallpaperResult applyAndWait(WallpaperSetter& setter, const QString& imagePath);

} // namespace vernoa
