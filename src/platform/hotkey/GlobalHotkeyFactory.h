#pragma once

#include "GlobalHotkey.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>

#include <initializer_list>
#include <memory>

namespace vernoa {

// The facts about the running session that decide how a global hotkey is registered.
// describeHotkeySession() gathers them; chooseHotkeyBackend() decides from them alone, so
// tests feed it rows of a table.
struct HotkeySession
{
    QString qpaPlatform;          // Qt's platform plugin: "xcb", "wayland", "offscreen", …
    bool x11Connection = false;   // Qt holds an X connection (the xcb plugin)
    bool waylandSession = false;  // WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland or the plugin
    bool sessionBus = false;      // a session bus answered
    bool portalShortcuts = false; // org.freedesktop.portal.GlobalShortcuts is on it
    // KDE Plasma (XDG_CURRENT_DESKTOP names KDE) with org.kde.kglobalaccel running or
    // activatable on the session bus.
    bool kdeGlobalAccel = false;
    // A desktop that runs custom keyboard shortcuts kept in GSettings (GNOME and its family,
    // Cinnamon), with that desktop's shortcut schema installed.
    bool customShortcuts = false;
};

enum class HotkeyBackend
{
    None,           // nothing that works here: registering says why
    X11,            // a key grab on the X root window
    Portal,         // the desktop portal's GlobalShortcuts
    KGlobalAccel,   // KDE's global shortcut service (Plasma on X11 and Wayland)
    CustomShortcut, // a custom keyboard shortcut of the desktop's own that runs `vernoa --change`
};

// Whether XDG_CURRENT_DESKTOP, a colon-separated list ("ubuntu:GNOME", "KDE"), names one of
// `names` (case aside).
bool currentDesktopIsOneOf(const QProcessEnvironment& env,
                           std::initializer_list<const char*> names);

// A stable lower-case name ("none", "x11", "portal", "kglobalaccel", "custom-shortcut") for
// logs and tests.
QString hotkeyBackendId(HotkeyBackend backend);

// On Plasma, X11 or Wayland, KGlobalAccel: KDE owns the keys there and lists the action in its
// settings. Otherwise X11 on an X11 session; under Wayland the portal, else the desktop's own
// custom shortcuts, else nothing — never an X11 grab there, which XWayland accepts but fires
// only while an X11 window has the focus.
HotkeyBackend chooseHotkeyBackend(const HotkeySession& session);

// Why there is no hotkey in a session where chooseHotkeyBackend() gives None.
HotkeyReason noHotkeyReason(const HotkeySession& session);

// Reads Qt's platform, the environment and the session bus. The bus is only asked when one is
// configured (DBUS_SESSION_BUS_ADDRESS or $XDG_RUNTIME_DIR/bus), so none is ever started.
HotkeySession describeHotkeySession();
// The same with everything given, for tests.
HotkeySession describeHotkeySession(const QProcessEnvironment& env, const QString& qpaPlatform,
                                    bool x11Connection, const QDBusConnection* bus);

// The hotkey for a session. The portal talks over `bus` (the session bus when null) and names
// the program by appId (QGuiApplication::desktopFileName() when empty).
std::unique_ptr<GlobalHotkey> createGlobalHotkey(const HotkeySession& session,
                                                 const QDBusConnection* bus = nullptr,
                                                 const QString& appId = {});
// The hotkey for the running session.
std::unique_ptr<GlobalHotkey> createGlobalHotkey();

} // namespace vernoa
