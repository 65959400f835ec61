#pragma once

#include "platform/WallpaperSetter.h"

#include <QDBusConnection>

namespace vernoa {

// LXQt: pcmanfm-qt, which draws LXQt's desktop, over D-Bus (org.pcmanfm.Application.
// setWallpaper(path, mode)). It ignores a path equal to the one it shows, so it always gets a
// new one: WallPaper~A.bmp / WallPaper~B.bmp in turn, hard links to WallPaper.bmp
// (WallpaperAlias).
class PcmanfmWallpaperSetter : public WallpaperSetter
{
public:
    explicit PcmanfmWallpaperSetter(const QDBusConnection& bus);

    QString backendName() const override { return QStringLiteral("LXQt (pcmanfm-qt)"); }
    // WORKAROUND(LXQt): pcmanfm-qt 1.2.1 stores a mode set over D-Bus as "WallpaperMode=none"
    // in its settings.conf, so once it restarts (a new login) it draws no picture until it is
    // told again. The program therefore applies WallPaper.bmp again when it starts.
    bool persistsAcrossRestart() const override { return false; }
    void apply(const QString& imagePath, Completion done) override;

    // The canvas already has the screen's size, so "stretch" shows it 1:1 and, should the
    // sizes differ by a pixel, still fills the screen. WORKAROUND(LXQt): pcmanfm-qt 1.2.1's
    // setWallpaper knows only "color", "stretch", "fit", "center" and "tile"; any other mode,
    // "zoom" too, keeps the mode it had, which is "none" (a black desktop) on a new profile.
    static QString mode() { return QStringLiteral("stretch"); }

private:
    QDBusConnection m_bus;
};

} // namespace vernoa
