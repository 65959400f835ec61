/*
 * Pairs each listed monitor with the first canvas whose rectangle equals its own, marking the
 * canvases used, and gives up with an empty list when a monitor finds no canvas or a canvas stays
 * unused.
 */
#include "Win32MonitorMatch.h"

#include <algorithm>

namespace vernoa {

std::vector<Win32MonitorAssignment>
matchMonitorCanvases(const std::vector<Win32WallpaperMonitor>& monitors,
                     const std::vector<Win32MonitorCanvas>& canvases)
{
    if (monitors.empty() || canvases.empty())
        return {};
    std::vector<Win32MonitorAssignment> assignments;
    std::vector<bool> shown(canvases.size(), false);
    for (const Win32WallpaperMonitor& monitor : monitors) {
        const auto found =
            std::find_if(canvases.begin(), canvases.end(), [&](const Win32MonitorCanvas& canvas) {
                return canvas.rect == monitor.rect;
            });
        if (found == canvases.end())
            return {};
        // Two monitors at the same rectangle both get this same index; shown marks it once.
        const auto index = static_cast<std::size_t>(found - canvases.begin());
        shown[index] = true;
        assignments.push_back({monitor.id, index});
    }
    if (std::find(shown.begin(), shown.end(), false) != shown.end())
        return {};
    return assignments;
}

} // namespace vernoa
