#pragma once

#include "platform/WallpaperSetter.h"

#include <QDBusConnection>

namespace vernoa {

// LXQt: pcmanfm-qt, which draws LXQt's desktop, over D-Bus (org.pcmanfm.Application.
// setWallpaper(path, mode)). It ignores a path equal to the one it shows, so it always gets a
// new one: WallPaper~A.bmp / WallPaper~B.bmp in turn, hard links to WallPaper.bmp
// (WallpaperAlias). It stores the path in its settings, so the wallpaper persists.
class PcmanfmWallpaperSetter : public WallpaperSetter
{
public:
    explicit PcmanfmWallpaperSetter(const QDBusConnection& bus);

    QString backendName() const override { return QStringLiteral("LXQt (pcmanfm-qt)"); }
    bool persistsAcrossRestart() const override { return true; }
    void apply(const QString& imagePath, Completion done) override;

    // pcmanfm-qt's mode for "scaled and cropped": 1:1 for a canvas of the screen's size.
    static QString mode() { return QStringLiteral("zoom"); }

private:
    QDBusConnection m_bus;
};

} // namespace vernoa
