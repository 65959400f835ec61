#include "PlatformServices.h"

#include "AnsiCodePage.h"

#include <QGuiApplication>

#if defined(Q_OS_UNIX)
#include "posix/UnixSignalWatcher.h"
#include "x11/X11DisplayQuery.h"
#endif

namespace vernoa {

PlatformServices createPlatformServices()
{
    PlatformServices services;
    services.systemColors = std::make_unique<PaletteSystemColors>();
    services.ansiCodec = &ansiCodePage();
#if defined(Q_OS_WIN)
    services.settingsLineEnd = IniDocument::LineEnd::CrLf;
#endif
#if defined(Q_OS_UNIX)
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        services.display = std::make_unique<X11DisplayQuery>();
    services.termination = std::make_unique<UnixSignalWatcher>();
#endif
    if (!services.display)
        services.display = std::make_unique<ScreenDisplayQuery>();
    if (!services.termination)
        services.termination = std::make_unique<TerminationWatcher>();
    return services;
}

} // namespace vernoa
