#pragma once

#include "SessionDescription.h"
#include "SessionWatch.h"
#include "WallpaperSetter.h"

#include <memory>

namespace vernoa {

// The setter for a session: chooseWallpaperBackend()'s choice, with the desktop portal behind
// it as the fallback when the session has one (never for the portal itself, nor where there
// is nothing to fall back from). The setter talks to the session bus through `bus` (the
// process's session bus when null).
std::unique_ptr<WallpaperSetter> createWallpaperSetter(const SessionDescription& session,
                                                       const QDBusConnection* bus = nullptr);

// The setter the program uses: the backend that fits the session now. The session is described
// again when a desktop service comes or goes on the bus, so a desktop that starts after the
// program (autostart races at login) is picked up at the next change, and
// persistsAcrossRestart() answers for the desktop that is running when asked; a change between
// those moments asks the bus nothing.
class SessionWallpaperSetter : public WallpaperSetter
{
public:
    explicit SessionWallpaperSetter(SessionWatch::Describe describe = {});
    ~SessionWallpaperSetter() override;

    QString backendName() const override;
    bool persistsAcrossRestart() const override;
    void apply(const QString& imagePath, Completion done) override;
    void applyFiles(const WallpaperFiles& files, Completion done) override;
    // For the desktop that is running when asked, as persistsAcrossRestart().
    bool takesSpannedCanvas() const override;

private:
    // Describes the session and makes the setter that fits, keeping the old one while the
    // choice stays the same (a portal request may still be waiting in it).
    WallpaperSetter& current() const;

    mutable SessionWatch m_session;
    mutable WallpaperBackend m_backend = WallpaperBackend::None;
    mutable bool m_portalFallback = false;
    mutable std::unique_ptr<WallpaperSetter> m_setter;
};

} // namespace vernoa
