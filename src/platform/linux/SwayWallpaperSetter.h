#pragma once

#include "platform/WallpaperSetter.h"

#include <QByteArray>
#include <QString>

namespace vernoa {

// sway: the command `output * bg <file> fill` over sway's IPC socket ($SWAYSOCK, i3-ipc
// framing); with several monitors one `output <name> bg <file> fill` per monitor, each with
// its own canvas, in one message. Each such command starts a new swaybg, which reads the file
// afresh, so the fixed name is fine. sway forgets it when it restarts: the caller applies it
// again at start-up.
class SwayWallpaperSetter : public WallpaperSetter
{
public:
    explicit SwayWallpaperSetter(QString socketPath);

    QString backendName() const override { return QStringLiteral("sway"); }
    bool persistsAcrossRestart() const override { return false; }
    void apply(const QString& imagePath, Completion done) override;
    void applyFiles(const WallpaperFiles& files, Completion done) override;

    // The command for one picture, on the output named (every output when empty); empty when
    // the path holds a line feed, which no sway command can carry. The canvas has the output's
    // physical pixels and swaybg draws at that scale: "fill" maps it 1:1 at any scale.
    // sway splits the command into words, removes quotes, replaces $variables, and then hands
    // the file word to wordexp(3), which would run $(…) and `…`: the path is escaped for
    // wordexp, in a quoted word sway keeps whole, so every file name arrives as written and
    // nothing in it runs.
    static QByteArray backgroundCommand(const QString& imagePath, const QString& output = {});
    // Whether an output's name goes into a command as it is: the names outputs have (DP-1,
    // HDMI-A-1, HEADLESS-2) and nothing sway would read as quoting, a variable or a separator.
    static bool plainOutputName(const QString& output);

    // An i3-ipc message: "i3-ipc", payload length and type (host byte order), payload.
    static QByteArray frame(quint32 type, const QByteArray& payload);
    static constexpr quint32 kRunCommand = 0;

private:
    // Sends the commands as one message; `done` gets sway's answer.
    WallpaperResult lineBreakInPath(const QString& imagePath) const;
    void runCommands(const QByteArray& commands, const QString& what, Completion done);

    QString m_socketPath;
};

} // namespace vernoa
