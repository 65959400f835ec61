#include "Win32DesktopWallpaper.h"

#include "Win32Text.h"

#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace vernoa {

namespace {

Win32WallpaperResult failure(Win32WallpaperFailure failure, std::vector<std::string> subjects,
                             std::string systemText, HRESULT code)
{
    Win32WallpaperResult result;
    result.failure = failure;
    result.subjects = std::move(subjects);
    result.systemText = std::move(systemText);
    result.errorCode = static_cast<unsigned long>(code);
    return result;
}

// The system's wording for a COM status, with the status in the hexadecimal form Windows
// documents it in ("0x80040154").
std::string comErrorText(HRESULT code)
{
    char number[32];
    std::snprintf(number, sizeof number, "エラー 0x%08lX", static_cast<unsigned long>(code));
    const std::string text = systemMessage(static_cast<DWORD>(code));
    if (text.empty())
        return number;
    return text + " (" + number + ")";
}

// COM on the calling thread for as long as the object lives. A thread that already has COM
// keeps its apartment (Qt's GUI thread is a single-threaded one); the object works in either.
class ComApartment
{
public:
    ComApartment()
        : m_status(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))
    {
    }
    ~ComApartment()
    {
        if (SUCCEEDED(m_status))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // RPC_E_CHANGED_MODE: COM is already there, in a multi-threaded apartment.
    bool usable() const { return SUCCEEDED(m_status) || m_status == RPC_E_CHANGED_MODE; }
    HRESULT status() const { return m_status; }

private:
    HRESULT m_status;
};

// The monitors the desktop lists, each with its place. A monitor without a place is not part
// of the desktop now (the object also lists monitors that were attached before) and is left out.
HRESULT listMonitors(IDesktopWallpaper& wallpaper, std::vector<Win32WallpaperMonitor>& monitors)
{
    UINT count = 0;
    HRESULT status = wallpaper.GetMonitorDevicePathCount(&count);
    if (FAILED(status))
        return status;
    for (UINT i = 0; i < count; ++i) {
        LPWSTR id = nullptr;
        status = wallpaper.GetMonitorDevicePathAt(i, &id);
        if (FAILED(status) || !id)
            continue;
        std::wstring name(id);
        CoTaskMemFree(id);
        RECT rect{};
        if (wallpaper.GetMonitorRECT(name.c_str(), &rect) != S_OK)
            continue;
        monitors.push_back(
            {std::move(name),
             {static_cast<int>(rect.left), static_cast<int>(rect.top),
              static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)}});
    }
    return S_OK;
}

} // namespace

bool Win32DesktopWallpaper::available()
{
    const ComApartment com;
    if (!com.usable())
        return false;
    IDesktopWallpaper* wallpaper = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DesktopWallpaper, nullptr, CLSCTX_ALL, IID_IDesktopWallpaper,
                                reinterpret_cast<void**>(&wallpaper))) ||
        !wallpaper)
        return false;
    wallpaper->Release();
    return true;
}

Win32WallpaperResult
Win32DesktopWallpaper::apply(const std::vector<Win32MonitorCanvas>& canvases) const
{
    const ComApartment com;
    if (!com.usable())
        return failure(Win32WallpaperFailure::ComUnavailable, {}, comErrorText(com.status()),
                       com.status());
    IDesktopWallpaper* wallpaper = nullptr;
    const HRESULT status =
        CoCreateInstance(CLSID_DesktopWallpaper, nullptr, CLSCTX_ALL, IID_IDesktopWallpaper,
                         reinterpret_cast<void**>(&wallpaper));
    if (FAILED(status) || !wallpaper) {
        return failure(Win32WallpaperFailure::PerMonitorUnavailable, {}, comErrorText(status),
                       status);
    }
    Win32WallpaperResult result = applyWith(*wallpaper, canvases);
    wallpaper->Release();
    return result;
}

Win32WallpaperResult
Win32DesktopWallpaper::applyWith(IDesktopWallpaper& wallpaper,
                                 const std::vector<Win32MonitorCanvas>& canvases)
{
    std::vector<Win32WallpaperMonitor> monitors;
    HRESULT status = listMonitors(wallpaper, monitors);
    if (FAILED(status))
        return failure(Win32WallpaperFailure::MonitorsUnlisted, {}, comErrorText(status), status);
    const std::vector<Win32MonitorAssignment> assignments =
        matchMonitorCanvases(monitors, canvases);
    if (assignments.empty()) {
        return failure(Win32WallpaperFailure::MonitorsMismatch,
                       {std::to_string(monitors.size()), std::to_string(canvases.size())}, {},
                       E_FAIL);
    }

    // Every canvas has its monitor's size: centred, nothing is scaled.
    status = wallpaper.SetPosition(DWPOS_CENTER);
    if (FAILED(status))
        return failure(Win32WallpaperFailure::PositionRefused, {}, comErrorText(status), status);
    for (const Win32MonitorAssignment& assignment : assignments) {
        const std::wstring& path = canvases[assignment.canvas].path;
        status = wallpaper.SetWallpaper(assignment.monitorId.c_str(), path.c_str());
        if (FAILED(status)) {
            return failure(Win32WallpaperFailure::MonitorRefused,
                           {utf8FromWide(assignment.monitorId), utf8FromWide(path)},
                           comErrorText(status), status);
        }
    }
    Win32WallpaperResult applied;
    applied.ok = true;
    applied.layout = Win32WallpaperLayout::PerMonitor;
    return applied;
}

} // namespace vernoa
