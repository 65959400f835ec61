/*
 * Fills a PlatformServices with this system's implementations, chosen by the build's platform and,
 * on Unix, by Qt's platform plugin at run time. The display query is chosen in order: X11 for
 * "xcb", then Mutter for any plugin starting with "wayland", which replaces an earlier choice.
 * Qt's own screens are used when neither matched.
 */
#include "PlatformServices.h"

#include "AnsiCodePage.h"

#include <QGuiApplication>

#if defined(Q_OS_UNIX)
#include "posix/UnixSignalWatcher.h"
#include "x11/X11DisplayQuery.h"
#endif
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "linux/MutterDisplayQuery.h"
#endif
#if defined(Q_OS_WIN)
#include "windows/WindowsDisplayQuery.h"
#include "windows/WindowsSessionEndWatcher.h"
#include "windows/WindowsSystemColors.h"
#endif

namespace vernoa {

PlatformServices createPlatformServices()
{
    PlatformServices services;
    services.ansiCodec = &ansiCodePage();
#if defined(Q_OS_WIN)
    services.systemColors = std::make_unique<WindowsSystemColors>();
    services.display = std::make_unique<WindowsDisplayQuery>();
    services.termination = std::make_unique<WindowsSessionEndWatcher>();
    services.settingsLineEnd = IniDocument::LineEnd::CrLf;
    services.windowFromTheStart = true;
#else
    services.systemColors = std::make_unique<PaletteSystemColors>();
#endif
#if defined(Q_OS_UNIX)
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        services.display = std::make_unique<X11DisplayQuery>();
    services.termination = std::make_unique<UnixSignalWatcher>();
#endif
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // GNOME on Wayland says where its monitors are and how large only through Mutter; another
    // compositor's screens come from Qt as before.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        services.display = std::make_unique<MutterDisplayQuery>();
#endif
    // Any plugin that matched neither branch, "offscreen" for one, gets Qt's own screen list here.
    if (!services.display)
        services.display = std::make_unique<ScreenDisplayQuery>();
    // Only builds for neither Windows nor Unix reach this with no watcher set.
    if (!services.termination)
        services.termination = std::make_unique<TerminationWatcher>();
    return services;
}

} // namespace vernoa
