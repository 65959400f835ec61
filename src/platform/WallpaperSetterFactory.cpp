/*
 * Chooses and builds the wallpaper setter for a session. On Unix builds other than macOS,
 * createWallpaperSetter() turns chooseWallpaperBackend()'s choice into a concrete setter. When
 * wantsPortalFallback() holds, it pairs that setter with a portal setter. Windows builds always
 * get WindowsWallpaperSetter, and other platforms get NoWallpaperSetter. SessionWallpaperSetter
 * passes every call to current(), which reads the description kept by its SessionWatch and
 * rebuilds the setter only when the backend or the fallback flag differs from the last build.
 */
#include "WallpaperSetterFactory.h"

#include "FallbackWallpaperSetter.h"
#include "dummy/NoWallpaperSetter.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "linux/GSettingsWallpaperSetter.h"
#include "linux/HyprpaperWallpaperSetter.h"
#include "linux/PcmanfmWallpaperSetter.h"
#include "linux/PlasmaWallpaperSetter.h"
#include "linux/PortalWallpaperSetter.h"
#include "linux/SwayWallpaperSetter.h"
#include "linux/XfconfWallpaperSetter.h"
#include "x11/X11RootWallpaperSetter.h"
// Tested below in place of the platform condition, so the backend includes and the Linux branch
// stay in step.
#define VERNOA_LINUX_WALLPAPER 1
#endif
#if defined(Q_OS_WIN)
#include "windows/WindowsWallpaperSetter.h"
#endif

namespace vernoa {

namespace {
#if defined(VERNOA_LINUX_WALLPAPER)
// Only the D-Bus backends get `bus`. Xfce also gets the screen names, and sway and Hyprland take
// their socket details from the description.
std::unique_ptr<WallpaperSetter>
createBackend(WallpaperBackend backend, const SessionDescription& s, const QDBusConnection& bus)
{
    using Desktop = GSettingsWallpaperSetter::Desktop;
    switch (backend) {
    case WallpaperBackend::Gnome:
        return std::make_unique<GSettingsWallpaperSetter>(Desktop::Gnome);
    case WallpaperBackend::Cinnamon:
        return std::make_unique<GSettingsWallpaperSetter>(Desktop::Cinnamon);
    case WallpaperBackend::Mate:
        return std::make_unique<GSettingsWallpaperSetter>(Desktop::Mate);
    case WallpaperBackend::Plasma5:
        return std::make_unique<PlasmaWallpaperSetter>(PlasmaWallpaperSetter::PathMode::Alternating,
                                                       bus);
    case WallpaperBackend::Plasma6:
        return std::make_unique<PlasmaWallpaperSetter>(PlasmaWallpaperSetter::PathMode::Fixed, bus);
    case WallpaperBackend::Xfce:
        return std::make_unique<XfconfWallpaperSetter>(bus, s.screenNames);
    case WallpaperBackend::Lxqt:
        return std::make_unique<PcmanfmWallpaperSetter>(bus);
    case WallpaperBackend::Sway:
        return std::make_unique<SwayWallpaperSetter>(s.swaySocket);
    case WallpaperBackend::Hyprland:
        return std::make_unique<HyprpaperWallpaperSetter>(s.runtimeDir, s.hyprlandInstance);
    case WallpaperBackend::Portal:
        return std::make_unique<PortalWallpaperSetter>(bus);
    case WallpaperBackend::X11Root:
        return std::make_unique<X11RootWallpaperSetter>();
    // None, and any value not listed in the switch, falls through to NoWallpaperSetter.
    case WallpaperBackend::None:
        break;
    }
    return std::make_unique<NoWallpaperSetter>();
}
#endif

// For example, GNOME with a session bus and a portal that offers wallpaper gives true, so
// GSettings is tried first. For Portal there would be nothing else to fall back to, and for None
// there is nothing to fall back from.
bool wantsPortalFallback(WallpaperBackend backend, const SessionDescription& s)
{
    return s.sessionBus && s.portalWallpaper && backend != WallpaperBackend::Portal &&
           backend != WallpaperBackend::None;
}
} // namespace

std::unique_ptr<WallpaperSetter> createWallpaperSetter(const SessionDescription& session,
                                                       const QDBusConnection* bus)
{
#if defined(VERNOA_LINUX_WALLPAPER)
    // The same connection is given to the chosen backend and to the portal fallback.
    const QDBusConnection connection = bus ? *bus : QDBusConnection::sessionBus();
    const WallpaperBackend backend = chooseWallpaperBackend(session);
    std::unique_ptr<WallpaperSetter> setter = createBackend(backend, session, connection);
    // The chosen backend goes first and the portal second.
    if (wantsPortalFallback(backend, session)) {
        return std::make_unique<FallbackWallpaperSetter>(
            std::move(setter), createBackend(WallpaperBackend::Portal, session, connection));
    }
    return setter;
#elif defined(Q_OS_WIN)
    // Windows has one desktop, whatever the session description says.
    Q_UNUSED(session);
    Q_UNUSED(bus);
    return std::make_unique<WindowsWallpaperSetter>();
#else
    Q_UNUSED(session);
    Q_UNUSED(bus);
    return std::make_unique<NoWallpaperSetter>();
#endif
}

SessionWallpaperSetter::SessionWallpaperSetter(SessionWatch::Describe describe)
    : m_session(std::move(describe))
{
}

SessionWallpaperSetter::~SessionWallpaperSetter() = default;

// For example, a Plasma 6 shell that starts after the program changes a watched service's owner.
// The watch then drops its description, this call describes the session again, and the backend
// changes to Plasma6, so a new setter replaces the old one.
WallpaperSetter& SessionWallpaperSetter::current() const
{
    const SessionDescription& session = m_session.current();
    const WallpaperBackend backend = chooseWallpaperBackend(session);
    const bool fallback = wantsPortalFallback(backend, session);
    // Replacing m_setter destroys the old setter, and by the WallpaperSetter contract a completion
    // still pending in it is then not called.
    if (!m_setter || backend != m_backend || fallback != m_portalFallback) {
        m_backend = backend;
        m_portalFallback = fallback;
        // This uses the process's session bus, not a bus given to the SessionWatch. It chooses
        // again from the same description, so its choice matches m_backend.
        m_setter = createWallpaperSetter(session);
    }
    return *m_setter;
}

QString SessionWallpaperSetter::backendName() const
{
    return current().backendName();
}

bool SessionWallpaperSetter::persistsAcrossRestart() const
{
    return current().persistsAcrossRestart();
}

bool SessionWallpaperSetter::takesSpannedCanvas() const
{
    return current().takesSpannedCanvas();
}

void SessionWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    current().apply(imagePath, std::move(done));
}

void SessionWallpaperSetter::applyFiles(const WallpaperFiles& files, Completion done)
{
    current().applyFiles(files, std::move(done));
}

} // namespace vernoa
