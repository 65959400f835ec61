#pragma once

#include "Win32WallpaperSetter.h"
#include "platform/WallpaperSetter.h"

namespace vernoa {

// The desktop wallpaper of Windows: the picture shown centred and untiled through
// SystemParametersInfoW(SPI_SETDESKWALLPAPER), which Windows keeps after the next log-on.
// Answers before apply() returns; a refusal carries the system's own error text.
//
// With several monitors, each monitor shows its own canvas where Windows allows it (Windows 8
// and later); elsewhere the spanned canvas is shown across the desk, or the primary's canvas
// when no spanned canvas was made.
class WindowsWallpaperSetter : public WallpaperSetter
{
public:
    QString backendName() const override;
    bool persistsAcrossRestart() const override { return true; }
    void apply(const QString& imagePath, Completion done) override;
    void applyFiles(const WallpaperFiles& files, Completion done) override;
    // Only where Windows cannot give each monitor its own picture (Windows 7, Wine): the
    // spanned canvas is then what the desk shows. Asked once.
    bool takesSpannedCanvas() const override;

private:
    void answer(const Win32WallpaperResult& result, const Completion& done) const;
};

} // namespace vernoa
