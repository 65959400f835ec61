#pragma once

#include "platform/WallpaperSetter.h"

#include <QImage>
#include <QList>

namespace vernoa::test {

// Records what the desktop was asked to show, with the picture as it was at that moment.
class FakeWallpaperSetter : public WallpaperSetter
{
public:
    QList<QImage> shown;
    WallpaperResult answer = WallpaperResult::applied(QStringLiteral("fake"), true);
    bool persistent = true;

    QString backendName() const override { return QStringLiteral("fake"); }
    bool persistsAcrossRestart() const override { return persistent; }
    void apply(const QString& imagePath, Completion done) override
    {
        shown << QImage(imagePath);
        done(answer);
    }
};

} // namespace vernoa::test
