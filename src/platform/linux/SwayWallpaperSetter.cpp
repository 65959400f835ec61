#include "SwayWallpaperSetter.h"

#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSysInfo>

namespace vernoa {

Q_LOGGING_CATEGORY(lcSway, "vernoa.platform.sway", QtWarningMsg)

namespace {
constexpr int kTimeoutMs = 5000;
const QByteArray kMagic = QByteArrayLiteral("i3-ipc");
constexpr int kHeaderSize = 6 + 4 + 4;

bool readExactly(QLocalSocket& socket, QByteArray& into, qsizetype size)
{
    while (into.size() < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kTimeoutMs))
            return false;
        into += socket.read(size - into.size());
    }
    return true;
}
} // namespace

SwayWallpaperSetter::SwayWallpaperSetter(QString socketPath) : m_socketPath(std::move(socketPath))
{
}

bool SwayWallpaperSetter::plainOutputName(const QString& output)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return plain.match(output).hasMatch();
}

QByteArray SwayWallpaperSetter::backgroundCommand(const QString& imagePath, const QString& output)
{
    // Byte by byte (UTF-8): bytes of multi-byte characters are never special to either parser.
    // sway 1.7 takes the double-quoted word as it is, backslashes included (it resolves no
    // escapes in it, seen on the real sway), so each byte is written as wordexp must see it.
    // A line feed cannot be written at all: sway turns it into a command separator.
    QByteArray word;
    for (const char ch : QFile::encodeName(imagePath)) {
        const auto b = static_cast<unsigned char>(ch);
        const bool plain = b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                           (b >= 'a' && b <= 'z') || b == '/' || b == '.' || b == '_' || b == '-';
        if (plain) {
            word += ch;
        } else if (b == '\n') {
            return {};
        } else if (b == '$') {
            // sway replaces $name with its variables even inside quotes: quote it for wordexp
            // and leave sway a lone '$' it cannot read as a variable name.
            word += "'$'";
        } else {
            // wordexp: a backslash before the character makes it literal; sway's word stays
            // whole, as it never ends at an escaped quote or separator. Spaces included: an
            // escaped space never forms the double space that sway rewrites before wordexp.
            word += '\\';
            word += ch;
        }
    }
    // "fill": scaled and cropped, 1:1 for a canvas of the screen's size.
    const QByteArray target = output.isEmpty() ? QByteArrayLiteral("*") : output.toUtf8();
    return QByteArrayLiteral("output ") + target + QByteArrayLiteral(" bg \"") + word +
           QByteArrayLiteral("\" fill");
}

QByteArray SwayWallpaperSetter::frame(quint32 type, const QByteArray& payload)
{
    QByteArray out = kMagic;
    const quint32 length = quint32(payload.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(reinterpret_cast<const char*>(&type), sizeof type);
    out += payload;
    return out;
}

void SwayWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    const QByteArray command = backgroundCommand(imagePath);
    if (command.isEmpty())
        return done(lineBreakInPath(imagePath));
    runCommands(command, imagePath, std::move(done));
}

WallpaperResult SwayWallpaperSetter::lineBreakInPath(const QString& imagePath) const
{
    return WallpaperResult::failed(backendName(), WallpaperFailure::SwayLineBreak, {imagePath});
}

void SwayWallpaperSetter::applyFiles(const WallpaperFiles& files, Completion done)
{
    if (!files.severalMonitors())
        return apply(files.primary, std::move(done));
    QByteArrayList commands;
    for (const MonitorCanvas& canvas : files.monitors) {
        if (!plainOutputName(canvas.monitor)) {
            return done(WallpaperResult::failed(backendName(), WallpaperFailure::SwayOutputName,
                                                {canvas.monitor}));
        }
        const QByteArray command = backgroundCommand(canvas.path, canvas.monitor);
        if (command.isEmpty())
            return done(lineBreakInPath(canvas.path));
        commands << command;
    }
    // One message, so every output changes together.
    runCommands(commands.join(';'), files.primary, std::move(done));
}

void SwayWallpaperSetter::runCommands(const QByteArray& commands, const QString& what,
                                      Completion done)
{
    const QString name = backendName();
    if (m_socketPath.isEmpty()) {
        return done(WallpaperResult::unsupported(name, WallpaperFailure::SwaySocketUnknown));
    }
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kTimeoutMs)) {
        return done(WallpaperResult::failed(name, WallpaperFailure::SwayUnreachable, {m_socketPath},
                                            socket.errorString()));
    }
    socket.write(frame(kRunCommand, commands));
    if (!socket.waitForBytesWritten(kTimeoutMs)) {
        return done(
            WallpaperResult::failed(name, WallpaperFailure::SwayNotSent, {}, socket.errorString()));
    }

    QByteArray header;
    QByteArray payload;
    quint32 length = 0;
    quint32 type = 0;
    bool ok = readExactly(socket, header, kHeaderSize) && header.startsWith(kMagic);
    if (ok) {
        // The header's numbers are in the machine's own byte order, as frame() writes them.
        QDataStream numbers(header);
        numbers.setByteOrder(QDataStream::ByteOrder(QSysInfo::ByteOrder));
        numbers.skipRawData(int(kMagic.size()));
        numbers >> length >> type;
        ok = type == kRunCommand && readExactly(socket, payload, qsizetype(length));
    }
    if (!ok)
        return done(WallpaperResult::failed(name, WallpaperFailure::SwayBadReply));

    // One result per command: [{"success": true}] or [{"success": false, "error": "…"}].
    const QJsonArray results = QJsonDocument::fromJson(payload).array();
    for (const QJsonValue& v : results) {
        const QJsonObject r = v.toObject();
        if (!r.value(QLatin1String("success")).toBool()) {
            qCWarning(lcSway) << "sway refused:" << payload;
            return done(WallpaperResult::failed(name, WallpaperFailure::SwayRefused, {},
                                                r.value(QLatin1String("error")).toString()));
        }
    }
    if (results.isEmpty())
        return done(WallpaperResult::failed(name, WallpaperFailure::SwayBadReply));
    qCDebug(lcSway) << "set" << what;
    done(WallpaperResult::applied(name, false));
}

} // namespace vernoa
