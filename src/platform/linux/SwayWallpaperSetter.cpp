#include "SwayWallpaperSetter.h"

#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLoggingCategory>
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

QByteArray SwayWallpaperSetter::backgroundCommand(const QString& imagePath)
{
    // Byte by byte (UTF-8): bytes of multi-byte characters are never special to either parser.
    // For each byte, what wordexp must see, then escaped for sway's double-quoted word, in
    // which sway turns \\ into \, \" into ", \n into a line feed, and leaves \$ alone.
    QByteArray word;
    for (const char ch : QFile::encodeName(imagePath)) {
        const auto b = static_cast<unsigned char>(ch);
        const bool plain = b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                           (b >= 'a' && b <= 'z') || b == '/' || b == '.' || b == '_' || b == '-';
        if (plain) {
            word += ch;
        } else if (b == '\n') {
            // A backslash before a line feed would join lines in wordexp; quote it instead.
            word += "'\\n'";
        } else if (b == '$') {
            // sway replaces $name with its variables even inside quotes, unless a single
            // backslash precedes it, which a doubled one would not be: quote it for wordexp
            // and leave sway a lone '$' it cannot read as a variable name.
            word += "'$'";
        } else if (b == '\\' || b == '"') {
            // wordexp: \\ or \"; sway: each of those two characters escaped again.
            word += "\\\\\\";
            word += ch;
        } else {
            // wordexp: a backslash before the character makes it literal; sway: \\ is \.
            // Spaces included: an escaped space never forms the double space that sway
            // rewrites before wordexp.
            word += "\\\\";
            word += ch;
        }
    }
    // "fill": scaled and cropped, 1:1 for a canvas of the screen's size.
    return QByteArrayLiteral("output * bg \"") + word + QByteArrayLiteral("\" fill");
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
    const QString name = backendName();
    if (m_socketPath.isEmpty()) {
        return done(WallpaperResult::unsupported(
            name, QStringLiteral("sway の IPC ソケット (SWAYSOCK) がわかりません。")));
    }
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kTimeoutMs)) {
        return done(WallpaperResult::failed(name, QStringLiteral("sway (%1) に接続できません: %2")
                                                      .arg(m_socketPath, socket.errorString())));
    }
    socket.write(frame(kRunCommand, backgroundCommand(imagePath)));
    if (!socket.waitForBytesWritten(kTimeoutMs)) {
        return done(WallpaperResult::failed(
            name, QStringLiteral("sway に命令を送れません: %1").arg(socket.errorString())));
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
    if (!ok) {
        return done(
            WallpaperResult::failed(name, QStringLiteral("sway から正しい返事がありません。")));
    }

    // One result per command: [{"success": true}] or [{"success": false, "error": "…"}].
    const QJsonArray results = QJsonDocument::fromJson(payload).array();
    for (const QJsonValue& v : results) {
        const QJsonObject r = v.toObject();
        if (!r.value(QLatin1String("success")).toBool()) {
            qCWarning(lcSway) << "sway refused:" << payload;
            return done(WallpaperResult::failed(
                name, QStringLiteral("sway が壁紙の設定を受け付けませんでした: %1")
                          .arg(r.value(QLatin1String("error")).toString())));
        }
    }
    if (results.isEmpty()) {
        return done(
            WallpaperResult::failed(name, QStringLiteral("sway から正しい返事がありません。")));
    }
    qCDebug(lcSway) << "set" << imagePath;
    done(WallpaperResult::applied(name, false));
}

} // namespace vernoa
