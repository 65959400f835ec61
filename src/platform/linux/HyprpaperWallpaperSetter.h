#pragma once

#include "platform/WallpaperSetter.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vernoa {

// Hyprland with hyprpaper (0.7): `reload ,<file>` on hyprpaper's socket
// ($XDG_RUNTIME_DIR/hypr/<instance>/.hyprpaper.sock; /tmp/hypr/<instance>/ before 0.7).
// `reload` unloads the old picture and reads the file again, so the fixed name is fine. With
// several monitors, one `reload <monitor>,<file>` per monitor with its own canvas.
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
    void applyFiles(const WallpaperFiles& files, Completion done) override;

    // The socket paths to try, newest layout first.
    QStringList socketPaths() const;

    // The request for one picture on the monitor named (every monitor when empty), or nothing
    // when the path or the name cannot be said in hyprpaper's line format: it has no quoting, a
    // ',' separates fields, '#' starts a comment (written '##'), $name and {{…}} are expanded,
    // and the request must fit its 1024-byte buffer. A monitor's name is taken only as the
    // names monitors have (DP-1, HDMI-A-1).
    static std::optional<QByteArray> reloadRequest(const QString& imagePath,
                                                   const QString& monitor = {});

private:
    // Sends the requests one after the other on one connection, each answered before the next.
    void send(const QList<QByteArray>& requests, Completion done);
    WallpaperResult unsayable(const QString& imagePath, const QString& monitor) const;

    QString m_runtimeDir;
    QString m_instance;
};

} // namespace vernoa
