#pragma once

#include "platform/WallpaperSetter.h"

#include <QDBusConnection>

namespace vernoa {

// KDE Plasma 5 and 6: a desktop script sent to plasmashell (org.kde.PlasmaShell.evaluateScript)
// that puts every desktop on the image wallpaper plugin with our picture; with several
// monitors, each desktop (one per screen) with its screen's canvas.
//
// Plasma 6 reloads a picture whose file was replaced under the same name. Plasma 5 ignores a
// path it already shows, so it is given a path that changes every time (WallpaperAlias).
class PlasmaWallpaperSetter : public WallpaperSetter
{
public:
    enum class PathMode
    {
        Fixed,       // hand over WallPaper.bmp itself (Plasma 6)
        Alternating, // hand over WallPaper~A.bmp / WallPaper~B.bmp (Plasma 5)
    };

    PlasmaWallpaperSetter(PathMode mode, const QDBusConnection& bus);

    QString backendName() const override;
    bool persistsAcrossRestart() const override { return true; }
    void apply(const QString& imagePath, Completion done) override;
    void applyFiles(const WallpaperFiles& files, Completion done) override;

    // The script for one picture. The file's URL enters it only as a string literal made by
    // javaScriptString(), so no file name can change what the script does.
    static QString script(const QString& imagePath);
    // The script for a canvas per monitor, the primary's first; the URLs enter it the same way.
    static QString script(const QList<MonitorCanvas>& canvases);
    // A double-quoted JavaScript string literal of text, pure ASCII: quotes, backslashes and
    // control characters escaped, everything outside ASCII as \uXXXX (so U+2028 and U+2029,
    // line ends to older JavaScript, can never end the literal).
    static QString javaScriptString(const QString& text);

    // Plasma's FillMode for "scaled and cropped": 1:1 for a canvas of the screen's size.
    static constexpr int kFillModeCrop = 2;

private:
    // Sends the script for the files' canvases (one: script(path)).
    void send(const WallpaperFiles& files, Completion done);

    PathMode m_mode;
    QDBusConnection m_bus;
};

} // namespace vernoa
