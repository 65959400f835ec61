#pragma once

#include <string>

namespace vernoa {

// How setting the wallpaper ended. `reason` is empty on success, otherwise a sentence for the
// user (Japanese, UTF-8) that carries the system's own error text.
struct Win32WallpaperResult
{
    bool ok = false;
    std::string reason;
    unsigned long errorCode = 0; // GetLastError() or the registry's status; 0 when none
};

// Makes a picture file the desktop wallpaper of the current user, for this session and after
// the next log-on.
//
// The picture is the canvas Vernoa composed at the screen's size, so Windows is told to show it
// centred and untiled: 1:1, never scaled again. The style goes to HKCU\Control Panel\Desktop
// (WallpaperStyle "0", TileWallpaper "0") before the picture, because Windows reads the style
// when it is handed the picture.
class Win32WallpaperSetter
{
public:
    // `imagePath` is an absolute path. A missing file is refused before Windows is asked: Windows
    // would show an empty desktop for it instead of keeping the current picture.
    Win32WallpaperResult apply(const std::wstring& imagePath) const;
};

} // namespace vernoa
