#pragma once

#include "platform/WallpaperSetter.h"

#include <QImage>
#include <QList>

#include <functional>

namespace vernoa::test {

// Records what the desktop was asked to show, with the picture as it was at that moment.
class FakeWallpaperSetter : public WallpaperSetter
{
public:
    QList<QImage> shown;
    WallpaperResult answer = WallpaperResult::applied(QStringLiteral("fake"), true);
    bool persistent = true;
    // Shows one picture spanning every monitor, as GNOME does; most tests look at that file too.
    bool spanning = true;
    std::function<void()> onApply; // runs when the desktop is told, before it answers

    QString backendName() const override { return QStringLiteral("fake"); }
    bool persistsAcrossRestart() const override { return persistent; }
    bool takesSpannedCanvas() const override { return spanning; }
    // Every monitor's files, as each request handed them over.
    QList<WallpaperFiles> files;

    void applyFiles(const WallpaperFiles& wallpaperFiles, Completion done) override
    {
        files << wallpaperFiles;
        WallpaperSetter::applyFiles(wallpaperFiles, std::move(done));
    }
    void apply(const QString& imagePath, Completion done) override
    {
        shown << QImage(imagePath);
        if (onApply)
            onApply();
        done(answer);
    }
};

} // namespace vernoa::test
