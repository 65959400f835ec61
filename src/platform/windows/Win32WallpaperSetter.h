#pragma once

#include "Win32MonitorMatch.h"

#include <string>
#include <vector>

namespace vernoa {

// How Windows was told to show the picture.
enum class Win32WallpaperLayout
{
    Centered,   // one canvas, centred and untiled on every monitor
    PerMonitor, // each monitor its own canvas, through the desktop's wallpaper object
    Spanned,    // one canvas across the whole desk (WallpaperStyle "22")
};

// Why the wallpaper was not set. What each failure is about is in Win32WallpaperResult::subjects,
// in the order given here.
enum class Win32WallpaperFailure
{
    None,
    FileMissing,           // subjects: the picture
    FileIsFolder,          // subjects: the picture
    StyleNotWritten,       // the registry refused the style
    Refused,               // subjects: the picture
    ComUnavailable,        // COM could not be initialised on this thread
    PerMonitorUnavailable, // no desktop wallpaper object (Windows 7, Wine)
    MonitorsUnlisted,      // the object could not list the monitors
    MonitorsMismatch,      // subjects: the desktop's monitor count, the canvases' count
    PositionRefused,       // the object refused the centred position
    MonitorRefused,        // subjects: the monitor's id, the picture
};

// How setting the wallpaper ended: a code, what it is about and the system's own words (UTF-8);
// the Qt side makes the user's sentence from them.
struct Win32WallpaperResult
{
    bool ok = false;
    Win32WallpaperFailure failure = Win32WallpaperFailure::None;
    // What the failure is about (UTF-8), as Win32WallpaperFailure lists for each code.
    std::vector<std::string> subjects;
    // The system's message for errorCode with the code itself, e.g. "アクセスが拒否されました。
    // (エラー 5)" on Japanese Windows; empty when the system gave none.
    std::string systemText;
    unsigned long errorCode = 0; // GetLastError(), the registry's or COM's status; 0 when none
    Win32WallpaperLayout layout = Win32WallpaperLayout::Centered;
    // With several monitors shown spanned: why each monitor could not have its own canvas, and
    // the system's words about it.
    Win32WallpaperFailure perMonitorRefusal = Win32WallpaperFailure::None;
    std::string perMonitorSystemText;
};

// Makes a picture file the desktop wallpaper of the current user, for this session and after
// the next log-on.
//
// The picture is the canvas Vernoa composed at the screen's size, so Windows is told to show it
// centred and untiled: 1:1, never scaled again. The style goes to HKCU\Control Panel\Desktop
// (WallpaperStyle "0", TileWallpaper "0") before the picture, because Windows reads the style
// when it is handed the picture.
//
// With several monitors each has a canvas of its own size. Where Windows lets each monitor have
// its own picture (Windows 8 and later) each gets its canvas; elsewhere the spanned canvas, one
// picture over the whole desk with every monitor's part composed for it, is shown spanned
// (WallpaperStyle "22", TileWallpaper "0"): Windows then lays it over the monitors 1:1.
class Win32WallpaperSetter
{
public:
    // `imagePath` is an absolute path. A missing file is refused before Windows is asked: Windows
    // would show an empty desktop for it instead of keeping the current picture.
    Win32WallpaperResult apply(const std::wstring& imagePath) const;
    // The spanned canvas `spannedPath`, which covers the bounding box of every monitor.
    Win32WallpaperResult applySpanned(const std::wstring& spannedPath) const;
    // Each monitor its canvas where Windows allows it, else the spanned canvas; without a
    // spanned canvas (`spannedPath` empty), the first canvas, the primary's, centred.
    Win32WallpaperResult applyMonitors(const std::vector<Win32MonitorCanvas>& canvases,
                                       const std::wstring& spannedPath) const;

private:
    Win32WallpaperResult applyStyled(const std::wstring& imagePath, const wchar_t* style) const;
};

} // namespace vernoa
