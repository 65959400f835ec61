#include "PortalWallpaperSetter.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>

namespace vernoa {

Q_LOGGING_CATEGORY(lcPortal, "vernoa.platform.portal", QtWarningMsg)

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
} // namespace

// One pending SetWallpaperFile: waits for its Response, then reports and deletes itself.
// A child of the setter, so it dies with it and never reports to a dead caller.
class PortalRequest : public QObject
{
    Q_OBJECT
public:
    PortalRequest(const QDBusConnection& bus, QString backend, WallpaperSetter::Completion done,
                  QObject* parent)
        : QObject(parent), m_bus(bus), m_backend(std::move(backend)), m_done(std::move(done))
    {
        // Every Response of the portal to this connection, whatever the request path: the
        // answer may be sent before the call's reply names that path, and a signal that
        // matches when it arrives waits in the event queue until then.
        m_bus.connect(kService, QString(), kRequestInterface, QStringLiteral("Response"), this,
                      SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            finish(WallpaperResult::failed(m_backend, WallpaperFailure::PortalNoAnswer));
        });
    }

    // The request object whose answer is ours. Set before the call (the path the token asks
    // for) and again from the call's reply (an older portal may choose its own).
    void listen(const QString& path) { m_path = path; }

    void startTimer(int ms) { m_timer.start(ms); }

    void finish(const WallpaperResult& result)
    {
        if (!m_done)
            return;
        m_timer.stop();
        m_bus.disconnect(kService, QString(), kRequestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
        const WallpaperSetter::Completion done = std::move(m_done);
        m_done = nullptr;
        deleteLater();
        done(result);
    }

private slots:
    void onResponse(uint response, const QVariantMap& results, const QDBusMessage& message)
    {
        if (message.path() != m_path)
            return; // another request's answer
        qCDebug(lcPortal) << "response" << response << results;
        switch (response) {
        case 0:
            finish(WallpaperResult::applied(m_backend, true));
            break;
        case 1:
            finish(WallpaperResult::failed(m_backend, WallpaperFailure::PortalCancelled));
            break;
        default:
            finish(WallpaperResult::failed(m_backend, WallpaperFailure::PortalFailed));
        }
    }

private:
    QDBusConnection m_bus;
    QString m_backend;
    WallpaperSetter::Completion m_done;
    QString m_path;
    QTimer m_timer;
};

PortalWallpaperSetter::PortalWallpaperSetter(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
}

PortalWallpaperSetter::~PortalWallpaperSetter() = default;

QVariantMap PortalWallpaperSetter::options()
{
    // No preview dialog of the portal's own, and only the desktop (not the lock screen),
    // which is what the wallpaper has always meant here. The KDE backend needs set-on.
    return {{QStringLiteral("show-preview"), false},
            {QStringLiteral("set-on"), QStringLiteral("background")}};
}

QString PortalWallpaperSetter::requestPath(const QString& uniqueName, const QString& token)
{
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') +
           token;
}

void PortalWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    const QString name = backendName();
    if (!m_bus.isConnected()) {
        return done(WallpaperResult::failed(name, WallpaperFailure::PortalBusMissing));
    }
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return done(WallpaperResult::failed(name, WallpaperFailure::PictureUnopenable, {imagePath},
                                            file.errorString()));
    }

    const QString token = QStringLiteral("vernoa%1")
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    auto* request = new PortalRequest(m_bus, name, std::move(done), this);
    // The path the portal will answer on when it honours handle_token (all current ones do).
    request->listen(requestPath(m_bus.baseService(), token));

    QVariantMap opts = options();
    opts.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Wallpaper"), QStringLiteral("SetWallpaperFile"));
    // No parent window: the program may be in the tray when the timer changes the picture.
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())) << opts;
    const QDBusMessage reply = m_bus.call(call);
    file.close();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcPortal) << "SetWallpaperFile failed:" << reply.errorName()
                            << reply.errorMessage();
        return request->finish(WallpaperResult::failed(
            name, WallpaperFailure::PortalRefused, {},
            reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()));
    }
    // Older portals may not honour handle_token: follow the path they name.
    const QString handle = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (!handle.isEmpty())
        request->listen(handle);
    request->startTimer(m_timeoutMs);
}

} // namespace vernoa

#include "PortalWallpaperSetter.moc"
