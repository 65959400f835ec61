/*
 * Lists the desktop's monitors and reads the primary display's current mode, both in physical
 * pixels. monitors() passes its vector through the LPARAM of EnumDisplayMonitors to addMonitor,
 * which builds one Win32Monitor per monitor from GetMonitorInfoW and then replaces size and
 * position with the device's current display settings. Entries with no area are dropped, and the
 * primary is then moved to the front.
 */
#include "Win32DisplayQuery.h"

#include <windows.h>

#include <algorithm>

namespace vernoa {

namespace {

BOOL CALLBACK addMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data)
{
    // The vector belongs to monitors(), whose call to EnumDisplayMonitors returns only after every
    // callback, so the pointer stays valid throughout.
    auto* monitors = reinterpret_cast<std::vector<Win32Monitor>*>(data);
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    // A monitor whose info cannot be read is skipped; returning TRUE keeps the enumeration going
    // for the others.
    if (!GetMonitorInfoW(handle, &info))
        return TRUE;
    Win32Monitor monitor;
    monitor.device = info.szDevice;
    monitor.x = info.rcMonitor.left;
    monitor.y = info.rcMonitor.top;
    monitor.width = info.rcMonitor.right - info.rcMonitor.left;
    monitor.height = info.rcMonitor.bottom - info.rcMonitor.top;
    monitor.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    // A process that is not aware of every monitor's scale gets rcMonitor in scaled pixels; the
    // display's own mode is the physical truth.
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) && mode.dmPelsWidth > 0 &&
        mode.dmPelsHeight > 0) {
        monitor.width = static_cast<int>(mode.dmPelsWidth);
        monitor.height = static_cast<int>(mode.dmPelsHeight);
        // The mode's position is used only when dmFields says it is filled; otherwise rcMonitor's
        // corner stays.
        if (mode.dmFields & DM_POSITION) {
            monitor.x = mode.dmPosition.x;
            monitor.y = mode.dmPosition.y;
        }
    }
    // A monitor left at 0 wide or 0 high is not listed.
    if (monitor.width > 0 && monitor.height > 0)
        monitors->push_back(monitor);
    return TRUE;
}

} // namespace

std::optional<Win32DisplayMode> Win32DisplayQuery::current() const
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // A session without a display (a service, Wine without an X server) answers with 0 × 0.
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) || mode.dmPelsWidth == 0 ||
        mode.dmPelsHeight == 0)
        return std::nullopt;
    return Win32DisplayMode{static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                            static_cast<int>(mode.dmBitsPerPel)};
}

std::vector<Win32Monitor> Win32DisplayQuery::monitors() const
{
    std::vector<Win32Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&monitors));
    // stable_partition keeps the other monitors in the order Windows gave them: [B, P, C] with P
    // primary becomes [P, B, C].
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const Win32Monitor& m) { return m.primary; });
    return monitors;
}

} // namespace vernoa
