#pragma once

#include "Result.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace vernoa {

// How a request to show a picture as the desktop wallpaper ended.
enum class WallpaperOutcome
{
    Applied,     // the desktop was told and accepted
    Unsupported, // no way to set a wallpaper here (or the desktop's service is missing)
    Failed,      // a way exists but this attempt did not work
};

// Why a wallpaper was not shown: one code for each way a backend can fail, so the message
// (texts::wallpaperFailure) names what went wrong the way the user can act on it. What each
// failure is about (a path, a name, a number) is in WallpaperResult::subjects, in the order
// given here; the system's own words, where it gave any, in systemText.
enum class WallpaperFailure
{
    None,
    NoBackend,         // no way to set it on this desktop; subjects: the picture
    PictureUnreadable, // the picture could not be decoded; subjects: the picture
    PictureUnopenable, // the picture could not be opened; subjects: the picture
    AliasNotMade,      // the alternating name could not be made; subjects: the alias
    // The X11 root window.
    DisplayUnreachable, // subjects: the display's name
    NoScreen,
    DepthUnsupported, // subjects: the screen's depth in bits
    AtomsUnavailable,
    RootRefused, // systemText: the X error code
    // GSettings (GNOME, Cinnamon, MATE).
    GioMissing,    // systemText: why GIO could not be loaded
    SchemaMissing, // subjects: the schema
    KeyMissing,    // subjects: the schema, the key
    KeyLocked,     // subjects: the schema, the key
    KeyNotWritten, // subjects: the schema, the key
    KeyNotStored,  // subjects: the schema, the key
    // Plasma.
    PlasmaBusMissing,
    PlasmaRefused, // systemText: plasmashell's error
    PlasmaNoDesktop,
    // LXQt.
    PcmanfmBusMissing,
    PcmanfmRefused, // systemText: pcmanfm-qt's error
    // Xfce.
    XfconfBusMissing,
    XfconfRefused, // systemText: xfconf's error
    // The desktop portal.
    PortalBusMissing,
    PortalRefused, // systemText: the portal's error
    PortalNoAnswer,
    PortalCancelled,
    PortalFailed,
    // sway.
    SwayLineBreak,  // subjects: the picture
    SwayOutputName, // subjects: the output
    SwaySocketUnknown,
    SwayUnreachable, // subjects: the socket
    SwayNotSent,
    SwayBadReply,
    SwayRefused, // systemText: sway's error
    // hyprpaper.
    HyprpaperPathUnsayable,    // subjects: the picture
    HyprpaperMonitorUnsayable, // subjects: the monitor, the picture
    HyprpaperSocketMissing,    // subjects: every socket path looked at
    HyprpaperUnreachable,      // subjects: the socket
    HyprpaperNoReply,
    HyprpaperRefused, // systemText: hyprpaper's reply
    // Windows.
    WindowsFileMissing,  // subjects: the picture
    WindowsFileIsFolder, // subjects: the picture
    WindowsStyleNotWritten,
    WindowsRefused, // subjects: the picture
    ComUnavailable,
    PerMonitorUnavailable,
    MonitorsUnlisted,
    MonitorsMismatch, // subjects: the desktop's monitor count, the canvases' count
    PositionRefused,
    MonitorRefused, // subjects: the monitor, the picture
};

// How a request ended (`code`), why not (`failure`), and where the system explained it, its
// own words (`systemText`: a D-Bus error, Qt's socket or reader error, errno's text, Windows'
// message).
struct [[nodiscard]] WallpaperResult : Result<WallpaperOutcome>
{
    WallpaperFailure failure = WallpaperFailure::None;
    // The desktop or mechanism that was used, e.g. "GNOME (GSettings)", for messages and logs.
    QString backend;
    // What the failure is about, as WallpaperFailure lists for each code.
    QStringList subjects;
    // True when the desktop keeps the wallpaper by itself after a restart or a new login. False
    // for the X11 root window, sway and Hyprland: they forget it, so WallPaper.bmp has to be
    // applied again when the program starts.
    bool persistent = true;
    // When the desktop's own way failed and a second way was tried and failed too: how that
    // one ended. The desktop's reason stays first, it is the one the user knows.
    std::shared_ptr<const WallpaperResult> fallback;

    static WallpaperResult applied(const QString& backend, bool persistent);
    static WallpaperResult unsupported(const QString& backend, WallpaperFailure failure,
                                       QStringList subjects = {}, QString systemText = {});
    static WallpaperResult failed(const QString& backend, WallpaperFailure failure,
                                  QStringList subjects = {}, QString systemText = {});
};

// One monitor's canvas file.
struct MonitorCanvas
{
    MonitorCanvas() = default;
    MonitorCanvas(QString monitor, QRect geometry, QString path, QRect spannedPlace = {})
        : monitor(std::move(monitor)), geometry(geometry), path(std::move(path)),
          spannedPlace(spannedPlace)
    {
    }

    QString monitor; // the monitor's name, as Monitor::name
    QRect geometry;  // where the monitor is on the desk, physical pixels
    QString path;    // its canvas, composed at geometry's size
    // Its part of the spanned canvas (Monitor::placeOnSpanned), its canvas scaled to that size;
    // empty: geometry.
    QRect spannedPlace;

    QRect placeOnSpanned() const { return spannedPlace.isEmpty() ? geometry : spannedPlace; }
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
    QRect desk; // the spanned canvas's place: the bounding box of every monitor's spannedPlace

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
