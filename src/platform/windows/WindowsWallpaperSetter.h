#pragma once

#include "platform/WallpaperSetter.h"

namespace vernoa {

// The desktop wallpaper of Windows: the picture shown centred and untiled through
// SystemParametersInfoW(SPI_SETDESKWALLPAPER), which Windows keeps after the next log-on.
// Answers before apply() returns; a refusal carries the system's own error text.
class WindowsWallpaperSetter : public WallpaperSetter
{
public:
    QString backendName() const override;
    bool persistsAcrossRestart() const override { return true; }
    void apply(const QString& imagePath, Completion done) override;
};

} // namespace vernoa
