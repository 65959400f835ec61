#pragma once

#include "platform/WallpaperSetter.h"

namespace vernoa {

// GNOME and the desktops that read its keys (Ubuntu, Unity, Budgie, GNOME Flashback), and
// Cinnamon and MATE with their own schemas, through GIO's GSettings (dconf in a real session).
// These desktops watch the picture file and reload it when it is replaced, so setting the same
// path again is enough; the write is still made every time, which repairs a setting the user
// changed in between.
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

    // What apply() writes, key by key, in the order written.
    struct Write
    {
        const char* key;
        QByteArray value;
        bool optional; // skipped when the schema has no such key (picture-uri-dark before 42)
    };
    static const char* schemaId(Desktop desktop);
    static QList<Write> writesFor(Desktop desktop, const QString& imagePath);

private:
    Desktop m_desktop;
};

} // namespace vernoa
