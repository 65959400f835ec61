#pragma once

#include "platform/WallpaperSetter.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vernoa {

// Hyprland with hyprpaper (0.7): `reload ,<file>` on hyprpaper's socket
// ($XDG_RUNTIME_DIR/hypr/<instance>/.hyprpaper.sock; /tmp/hypr/<instance>/ before 0.7).
// `reload` unloads the old picture and reads the file again, so the fixed name is fine.
// hyprpaper forgets it when it restarts: the caller applies it again at start-up.
// hyprpaper 0.8 replaced this socket with another protocol; then the socket is missing and
// the apply fails with that reason.
class HyprpaperWallpaperSetter : public WallpaperSetter
{
public:
    HyprpaperWallpaperSetter(QString runtimeDir, QString instanceSignature);

    QString backendName() const override { return QStringLiteral("Hyprland (hyprpaper)"); }
    bool persistsAcrossRestart() const override { return false; }
    void apply(const QString& imagePath, Completion done) override;

    // The socket paths to try, newest layout first.
    QStringList socketPaths() const;

    // The request for one picture, or nothing when the path cannot be said in hyprpaper's
    // line format: it has no quoting, a ',' separates fields, '#' starts a comment (written
    // '##'), $name and {{…}} are expanded, and the request must fit its 1024-byte buffer.
    static std::optional<QByteArray> reloadRequest(const QString& imagePath);

private:
    QString m_runtimeDir;
    QString m_instance;
};

} // namespace vernoa
