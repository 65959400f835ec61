#pragma once

#include "platform/WallpaperSetter.h"

namespace vernoa {

// GNOME and the desktops that read its keys (Ubuntu, Unity, Budgie, GNOME Flashback), and
// Cinnamon and MATE with their own schemas, through GIO's GSettings (dconf in a real session).
// These desktops watch the picture file and reload it when it is replaced, so setting the same
// path again is enough; the write is still made every time, which repairs a setting the user
// changed in between. With several monitors these desktops take one picture for the whole desk:
// the spanned canvas (each monitor's part composed for that monitor) with the picture option
// "spanned", which lays it over the monitors' bounding box, each monitor showing its part.
class GSettingsWallpaperSetter : public WallpaperSetter
{
public:
    enum class Desktop
    {
        Gnome,    // org.gnome.desktop.background picture-uri (+ picture-uri-dark), a URI
        Cinnamon, // org.cinnamon.desktop.background picture-uri, a URI
        Mate,     // org.mate.background picture-filename, a plain path
    };

    explicit GSettingsWallpaperSetter(Desktop desktop);

    QString backendName() const override;
    bool persistsAcrossRestart() const override { return true; }
    void apply(const QString& imagePath, Completion done) override;
    void applyFiles(const WallpaperFiles& files, Completion done) override;
    bool takesSpannedCanvas() const override { return true; }

    // How the desktop lays the picture out.
    enum class Placement
    {
        OneMonitor, // "zoom": a canvas of the monitor's size
        Spanned,    // "spanned": a canvas of the desk's size, over every monitor
    };

    // What apply() (or applyFiles() with several monitors, Spanned) writes, key by key, in the
    // order written.
    struct Write
    {
        const char* key;
        QByteArray value;
        bool optional; // skipped when the schema has no such key (picture-uri-dark before 42)
    };
    static const char* schemaId(Desktop desktop);
    static QList<Write> writesFor(Desktop desktop, const QString& imagePath,
                                  Placement placement = Placement::OneMonitor);

private:
    void write(const QString& imagePath, Placement placement, Completion done);

    Desktop m_desktop;
};

} // namespace vernoa
