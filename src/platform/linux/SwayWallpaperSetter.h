#pragma once

#include "platform/WallpaperSetter.h"

#include <QByteArray>
#include <QString>

namespace vernoa {

// sway: the command `output * bg <file> fill` over sway's IPC socket ($SWAYSOCK, i3-ipc
// framing). Each such command starts a new swaybg, which reads the file afresh, so the fixed
// name is fine. sway forgets it when it restarts: the caller applies it again at start-up.
class SwayWallpaperSetter : public WallpaperSetter
{
public:
    explicit SwayWallpaperSetter(QString socketPath);

    QString backendName() const override { return QStringLiteral("sway"); }
    bool persistsAcrossRestart() const override { return false; }
    void apply(const QString& imagePath, Completion done) override;

    // The command for one picture. sway splits the command into words, removes quotes,
    // resolves its own escapes and $variables, and then hands the file word to wordexp(3),
    // which would run $(…) and `…`: the path is escaped for wordexp, and that again for sway's
    // quoted word, so every file name arrives as written and nothing in it runs.
    static QByteArray backgroundCommand(const QString& imagePath);

    // An i3-ipc message: "i3-ipc", payload length and type (host byte order), payload.
    static QByteArray frame(quint32 type, const QByteArray& payload);
    static constexpr quint32 kRunCommand = 0;

private:
    QString m_socketPath;
};

} // namespace vernoa
