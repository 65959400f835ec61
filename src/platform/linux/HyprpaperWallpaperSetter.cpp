#include "HyprpaperWallpaperSetter.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace vernoa {

Q_LOGGING_CATEGORY(lcHyprland, "vernoa.platform.hyprland", QtWarningMsg)

namespace {
constexpr int kTimeoutMs = 5000;
// hyprpaper reads a request with one read() into 1024 bytes, the last kept for the end mark.
constexpr qsizetype kMaxRequest = 1023;
} // namespace

HyprpaperWallpaperSetter::HyprpaperWallpaperSetter(QString runtimeDir, QString instanceSignature)
    : m_runtimeDir(std::move(runtimeDir)), m_instance(std::move(instanceSignature))
{
}

QStringList HyprpaperWallpaperSetter::socketPaths() const
{
    QStringList paths;
    if (!m_runtimeDir.isEmpty())
        paths << m_runtimeDir + QStringLiteral("/hypr/") + m_instance +
                     QStringLiteral("/.hyprpaper.sock");
    paths << QStringLiteral("/tmp/hypr/") + m_instance + QStringLiteral("/.hyprpaper.sock");
    return paths;
}

std::optional<QByteArray> HyprpaperWallpaperSetter::reloadRequest(const QString& imagePath,
                                                                  const QString& monitor)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]*$"));
    if (!plainName.match(monitor).hasMatch())
        return std::nullopt;
    const QByteArray path = QFile::encodeName(imagePath);
    QByteArray escaped;
    for (const char ch : path) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7f || ch == ',' || ch == '$' || ch == '{' || ch == '}' || ch == '\\')
            return std::nullopt;
        escaped += ch;
        if (ch == '#')
            escaped += '#';
    }
    // hyprpaper trims the value; a path that starts or ends with a space would change.
    if (escaped.isEmpty() || escaped.front() == ' ' || escaped.back() == ' ')
        return std::nullopt;
    // The empty monitor before the comma means every monitor.
    const QByteArray request = QByteArrayLiteral("reload ") + monitor.toLatin1() + ',' + escaped;
    if (request.size() > kMaxRequest)
        return std::nullopt;
    return request;
}

WallpaperResult HyprpaperWallpaperSetter::unsayable(const QString& imagePath,
                                                    const QString& monitor) const
{
    if (monitor.isEmpty()) {
        return WallpaperResult::failed(backendName(), WallpaperFailure::HyprpaperPathUnsayable,
                                       {imagePath});
    }
    return WallpaperResult::failed(backendName(), WallpaperFailure::HyprpaperMonitorUnsayable,
                                   {monitor, imagePath});
}

void HyprpaperWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    const std::optional<QByteArray> request = reloadRequest(imagePath);
    if (!request)
        return done(unsayable(imagePath, QString()));
    send({*request}, std::move(done));
}

void HyprpaperWallpaperSetter::applyFiles(const WallpaperFiles& files, Completion done)
{
    if (!files.severalMonitors())
        return apply(files.primary, std::move(done));
    QList<QByteArray> requests;
    for (const MonitorCanvas& canvas : files.monitors) {
        const std::optional<QByteArray> request =
            canvas.monitor.isEmpty() ? std::nullopt : reloadRequest(canvas.path, canvas.monitor);
        if (!request)
            return done(unsayable(canvas.path, canvas.monitor));
        requests << *request;
    }
    send(requests, std::move(done));
}

void HyprpaperWallpaperSetter::send(const QList<QByteArray>& requests, Completion done)
{
    const QString name = backendName();
    QString socketPath;
    for (const QString& candidate : socketPaths()) {
        if (QFileInfo::exists(candidate)) {
            socketPath = candidate;
            break;
        }
    }
    if (socketPath.isEmpty()) {
        return done(
            WallpaperResult::failed(name, WallpaperFailure::HyprpaperSocketMissing, socketPaths()));
    }

    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kTimeoutMs)) {
        return done(WallpaperResult::failed(name, WallpaperFailure::HyprpaperUnreachable,
                                            {socketPath}, socket.errorString()));
    }
    for (const QByteArray& request : requests) {
        // One write: hyprpaper takes whatever a single read() returns as the request; the next
        // one goes only after its reply, so two never arrive in one read().
        socket.write(request);
        if (!socket.waitForBytesWritten(kTimeoutMs) || !socket.waitForReadyRead(kTimeoutMs)) {
            return done(WallpaperResult::failed(name, WallpaperFailure::HyprpaperNoReply, {},
                                                socket.errorString()));
        }
        // hyprpaper writes its short reply ("ok" or the error) at once and then waits for the
        // next request on the same connection, so there is no end mark to wait for.
        const QByteArray reply = socket.readAll();
        if (reply.trimmed() != "ok") {
            qCWarning(lcHyprland) << "hyprpaper refused:" << request << reply;
            return done(WallpaperResult::failed(name, WallpaperFailure::HyprpaperRefused, {},
                                                QString::fromUtf8(reply.trimmed())));
        }
    }
    socket.disconnectFromServer();
    qCDebug(lcHyprland) << "set" << requests.size() << "wallpapers";
    done(WallpaperResult::applied(name, false));
}

} // namespace vernoa
