/*
 * Sets the desktop wallpaper by writing the style values under the user's Control Panel\Desktop
 * key and then calling SystemParametersInfoW. apply and applySpanned differ only in the
 * WallpaperStyle value they hand to applyStyled. applyMonitors first tries per-monitor canvases
 * through Win32DesktopWallpaper and, when that fails, shows one picture for the whole desktop,
 * keeping the per-monitor failure and its text in the result. Each failing step returns at once
 * through failure(), with the kind, the paths concerned, the system's text and the code.
 */
#include "Win32WallpaperSetter.h"

#include "Win32DesktopWallpaper.h"
#include "Win32Text.h"

#include <windows.h>

namespace vernoa {

namespace {

Win32WallpaperResult failure(Win32WallpaperFailure failure, std::vector<std::string> subjects,
                             std::string systemText, unsigned long code)
{
    Win32WallpaperResult result;
    result.failure = failure;
    result.subjects = std::move(subjects);
    result.systemText = std::move(systemText);
    result.errorCode = code;
    return result;
}

// Writes one REG_SZ value; returns the registry's status.
LONG setString(HKEY key, const wchar_t* name, const wchar_t* text)
{
    // The byte count includes the terminating null, which REG_SZ data carries.
    const auto bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

} // namespace

Win32WallpaperResult Win32WallpaperSetter::apply(const std::wstring& imagePath) const
{
    return applyStyled(imagePath, L"0");
}

Win32WallpaperResult Win32WallpaperSetter::applySpanned(const std::wstring& spannedPath) const
{
    Win32WallpaperResult result = applyStyled(spannedPath, L"22");
    // The layout is set even when applyStyled failed, so the caller knows which layout was tried.
    result.layout = Win32WallpaperLayout::Spanned;
    return result;
}

Win32WallpaperResult
Win32WallpaperSetter::applyMonitors(const std::vector<Win32MonitorCanvas>& canvases,
                                    const std::wstring& spannedPath) const
{
    Win32WallpaperResult perMonitor = Win32DesktopWallpaper().apply(canvases);
    if (perMonitor.ok) {
        perMonitor.layout = Win32WallpaperLayout::PerMonitor;
        return perMonitor;
    }
    // With no spanned picture but some canvases, the first canvas is shown alone; otherwise the
    // spanned picture is used.
    Win32WallpaperResult fallback = spannedPath.empty() && !canvases.empty()
                                        ? apply(canvases.front().path)
                                        : applySpanned(spannedPath);
    // The fallback's own outcome stays in the result, and the per-monitor refusal rides along so
    // the caller can report both.
    fallback.perMonitorRefusal = perMonitor.failure;
    fallback.perMonitorSystemText = std::move(perMonitor.systemText);
    return fallback;
}

Win32WallpaperResult Win32WallpaperSetter::applyStyled(const std::wstring& imagePath,
                                                       const wchar_t* style) const
{
    const std::string shownPath = utf8FromWide(imagePath);
    const DWORD attributes = GetFileAttributesW(imagePath.c_str());
    // A path that cannot be found stops before the registry is touched, with GetLastError's code.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return failure(Win32WallpaperFailure::FileMissing, {shownPath}, win32ErrorText(error),
                       error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // No system call failed here, so ERROR_ACCESS_DENIED is supplied as the code and there is
        // no system text.
        return failure(Win32WallpaperFailure::FileIsFolder, {shownPath}, {}, ERROR_ACCESS_DENIED);
    }

    HKEY desktop = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &desktop, nullptr);
    // TileWallpaper is written only if WallpaperStyle was; status keeps the first failure, whether
    // from opening the key or from either write.
    if (status == ERROR_SUCCESS) {
        status = setString(desktop, L"WallpaperStyle", style);
        if (status == ERROR_SUCCESS)
            status = setString(desktop, L"TileWallpaper", L"0");
        RegCloseKey(desktop);
    }
    if (status != ERROR_SUCCESS) {
        return failure(Win32WallpaperFailure::StyleNotWritten, {},
                       win32ErrorText(static_cast<unsigned long>(status)),
                       static_cast<unsigned long>(status));
    }

    // SPIF_UPDATEINIFILE keeps the picture after the next log-on; SPIF_SENDCHANGE tells the
    // desktop and other programs at once.
    std::wstring path = imagePath;
    // SPI_SETDESKWALLPAPER takes a non-const buffer, so a writable copy of imagePath is passed.
    if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, path.data(),
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
        const DWORD error = GetLastError();
        return failure(Win32WallpaperFailure::Refused, {shownPath}, win32ErrorText(error), error);
    }
    Win32WallpaperResult applied;
    applied.ok = true;
    return applied;
}

} // namespace vernoa
