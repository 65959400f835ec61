#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vernoa {

// A rectangle of the virtual screen in physical pixels, as Windows gives a monitor's place.
struct Win32Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Win32Rect&) const = default;
};

// One monitor's canvas: where the monitor is, and the picture composed at its size.
struct Win32MonitorCanvas
{
    Win32Rect rect;
    std::wstring path;
};

// A monitor as the desktop's wallpaper object lists it: its device path and its place.
struct Win32WallpaperMonitor
{
    std::wstring id;
    Win32Rect rect;
};

// Which canvas a monitor is to show.
struct Win32MonitorAssignment
{
    std::wstring monitorId;
    std::size_t canvas = 0;

    bool operator==(const Win32MonitorAssignment&) const = default;
};

// Gives every monitor the canvas composed for its place. The canvases were composed from the
// display query and the monitors come from the desktop, so they are matched by rectangle, the
// one thing both see alike. Monitors that show the same picture (a duplicated display) share
// the canvas of their common place. Empty when the two do not agree: a monitor with no canvas
// would keep an old picture, and a canvas with no monitor means the desktop changed since the
// canvases were composed; either way each monitor's own canvas cannot be shown.
std::vector<Win32MonitorAssignment>
matchMonitorCanvases(const std::vector<Win32WallpaperMonitor>& monitors,
                     const std::vector<Win32MonitorCanvas>& canvases);

} // namespace vernoa
