#pragma once

#include "platform/WallpaperSetter.h"

#include <QDBusConnection>
#include <QStringList>

#include <functional>

namespace vernoa {

// Xfce: xfdesktop reads its backdrop from xfconf (channel xfce4-desktop), one `last-image` per
// monitor and workspace: /backdrop/screen0/monitor<output>/workspace<n>/last-image. Every such
// property is set; on a fresh profile, where none exists yet, they are created for each
// connected screen and each workspace. With several monitors each monitor's properties get that
// monitor's canvas. xfdesktop (4.13 and later) watches the picture and reloads it when the file
// is replaced, so the same path is fine.
class XfconfWallpaperSetter : public WallpaperSetter
{
public:
    // screenNames: QScreen::name() of every screen, the RandR output names xfdesktop uses.
    XfconfWallpaperSetter(const QDBusConnection& bus, QStringList screenNames);

    QString backendName() const override { return QStringLiteral("Xfce (xfconf)"); }
    bool persistsAcrossRestart() const override { return true; }
    void apply(const QString& imagePath, Completion done) override;
    void applyFiles(const WallpaperFiles& files, Completion done) override;

    // The name xfdesktop gives a monitor in its properties: the output's name without spaces.
    static QString monitorId(const QString& screenName);

    // xfdesktop's image-style "zoomed": 1:1 for a canvas of the screen's size.
    static constexpr int kImageStyleZoomed = 5;
    // Workspaces to cover when xfwm4 does not say how many there are (its own default).
    static constexpr int kDefaultWorkspaces = 4;

private:
    // The picture for a monitor, by the name in its properties.
    using PathFor = std::function<QString(const QString& monitor)>;
    void write(const QStringList& screenNames, const PathFor& pathFor, Completion done);

    QDBusConnection m_bus;
    QStringList m_screenNames;
};

} // namespace vernoa
