#pragma once

#include "Win32MonitorMatch.h"
#include "Win32WallpaperSetter.h"

#include <vector>

struct IDesktopWallpaper;

namespace vernoa {

// Each monitor its own wallpaper, through the desktop's wallpaper object (IDesktopWallpaper,
// Windows 8 and later): every monitor the desktop lists is given the canvas composed for its
// place, shown centred, so 1:1.
class Win32DesktopWallpaper
{
public:
    // Asks Windows for its wallpaper object on the calling thread and applies the canvases with
    // it. Fails, with the system's text, where there is no such object (Windows 7, Wine), where
    // the desktop's monitors do not match the canvases, or where a monitor refuses its picture;
    // the caller then shows the canvases another way.
    Win32WallpaperResult apply(const std::vector<Win32MonitorCanvas>& canvases) const;

    // Whether Windows has the wallpaper object, so that each monitor can show its own canvas
    // (asked on the calling thread).
    static bool available();

    // The same with a wallpaper object the caller already holds.
    static Win32WallpaperResult applyWith(IDesktopWallpaper& wallpaper,
                                          const std::vector<Win32MonitorCanvas>& canvases);
};

} // namespace vernoa
