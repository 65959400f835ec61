/*
 * Adapts the Win32 wallpaper setter to the platform's WallpaperSetter interface. Qt paths are made
 * absolute and native first. The Win32 call then runs synchronously. Its result, code, subjects
 * and system text are translated into a WallpaperResult and given to the completion before apply()
 * or applyFiles() returns.
 */
#include "WindowsWallpaperSetter.h"

#include "Win32DesktopWallpaper.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace vernoa {

Q_LOGGING_CATEGORY(lcWindowsWallpaper, "vernoa.platform.windows.wallpaper", QtWarningMsg)

QString WindowsWallpaperSetter::backendName() const
{
    return QStringLiteral("Windows");
}

namespace {

// The Win32 layer's reason as the platform's own.
WallpaperFailure failureOf(Win32WallpaperFailure failure)
{
    // Each Win32 code maps one-to-one; the Windows-prefixed platform codes are the ones that only
    // this backend reports.
    switch (failure) {
    case Win32WallpaperFailure::None:
        return WallpaperFailure::None;
    case Win32WallpaperFailure::FileMissing:
        return WallpaperFailure::WindowsFileMissing;
    case Win32WallpaperFailure::FileIsFolder:
        return WallpaperFailure::WindowsFileIsFolder;
    case Win32WallpaperFailure::StyleNotWritten:
        return WallpaperFailure::WindowsStyleNotWritten;
    case Win32WallpaperFailure::Refused:
        return WallpaperFailure::WindowsRefused;
    case Win32WallpaperFailure::ComUnavailable:
        return WallpaperFailure::ComUnavailable;
    case Win32WallpaperFailure::PerMonitorUnavailable:
        return WallpaperFailure::PerMonitorUnavailable;
    case Win32WallpaperFailure::MonitorsUnlisted:
        return WallpaperFailure::MonitorsUnlisted;
    case Win32WallpaperFailure::MonitorsMismatch:
        return WallpaperFailure::MonitorsMismatch;
    case Win32WallpaperFailure::PositionRefused:
        return WallpaperFailure::PositionRefused;
    case Win32WallpaperFailure::MonitorRefused:
        return WallpaperFailure::MonitorRefused;
    }
    // Reached only with a value outside the enum; it is reported as no failure.
    return WallpaperFailure::None;
}

// Windows wants an absolute path with its own separators.
std::wstring nativePath(const QString& path)
{
    // A relative path is resolved against the process's current directory before the separators
    // become backslashes.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}

} // namespace

void WindowsWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    answer(Win32WallpaperSetter().apply(nativePath(imagePath)), done);
}

void WindowsWallpaperSetter::applyFiles(const WallpaperFiles& files, Completion done)
{
    // With a single monitor there is one picture, so the centred path through apply() serves.
    if (!files.severalMonitors()) {
        apply(files.primary, std::move(done));
        return;
    }
    // The monitors' places come from the display query in physical pixels of the virtual
    // screen; the desktop's wallpaper object gives them in the same pixels, because Qt makes the
    // process per-monitor DPI aware before its first window.
    std::vector<Win32MonitorCanvas> canvases;
    // The canvases keep files.monitors' order, so the primary's canvas stays first for
    // applyMonitors' fallback.
    for (const MonitorCanvas& canvas : files.monitors) {
        const QRect& place = canvas.geometry;
        // Each canvas carries its monitor's rectangle as x, y, width and height, copied as they
        // stand from the QRect.
        canvases.push_back(
            {{place.x(), place.y(), place.width(), place.height()}, nativePath(canvas.path)});
    }
    // Without a spanned canvas the primary's is the one picture left to show.
    const std::wstring spanned =
        files.spanned.isEmpty() ? std::wstring() : nativePath(files.spanned);
    // The result's layout tells which way Windows was finally told to show the pictures.
    const Win32WallpaperResult result = Win32WallpaperSetter().applyMonitors(canvases, spanned);
    // Spanned or centred still counts as success, so the reason per-monitor was refused goes to
    // the log only, not to the user.
    if (result.layout != Win32WallpaperLayout::PerMonitor) {
        qCInfo(lcWindowsWallpaper).noquote()
            << "each monitor's own wallpaper is not available:" << int(result.perMonitorRefusal)
            << QString::fromStdString(result.perMonitorSystemText);
    }
    answer(result, done);
}

bool WindowsWallpaperSetter::takesSpannedCanvas() const
{
    // The static caches the answer for the process: the COM probe runs on the first call only.
    static const bool perMonitor = Win32DesktopWallpaper::available();
    return !perMonitor;
}

void WindowsWallpaperSetter::answer(const Win32WallpaperResult& result,
                                    const Completion& done) const
{
    // persistsAcrossRestart() is true here, since Windows keeps the wallpaper after the next
    // log-on.
    if (result.ok) {
        done(WallpaperResult::applied(backendName(), persistsAcrossRestart()));
        return;
    }
    // The numeric code is logged; the user gets the subjects and system text below.
    qCWarning(lcWindowsWallpaper) << "wallpaper refused:" << result.errorCode;
    // Subjects keep their order, which Win32WallpaperFailure fixes per code, e.g. monitor id then
    // picture for MonitorRefused.
    QStringList subjects;
    for (const std::string& subject : result.subjects)
        subjects << QString::fromStdString(subject);
    done(WallpaperResult::failed(backendName(), failureOf(result.failure), subjects,
                                 QString::fromStdString(result.systemText)));
}

} // namespace vernoa
