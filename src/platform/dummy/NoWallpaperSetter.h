#pragma once

#include "platform/WallpaperSetter.h"

namespace vernoa {

// Where no desktop backend is available: reports "unsupported" and says where the picture
// was saved, so the user can set it by hand.
class NoWallpaperSetter : public WallpaperSetter
{
public:
    QString backendName() const override;
    // Nothing was set, so there is nothing a restart could lose.
    bool persistsAcrossRestart() const override { return true; }
    void apply(const QString& imagePath, Completion done) override;
};

} // namespace vernoa
