/*
 * Three fake D-Bus peers, each recording every incoming call under its own mutex so that a test
 * thread can read the calls back through runs() or calls(). Each create() builds its object,
 * exports its slots on the given connection and claims the service name; if either step fails, it
 * deletes the object and returns null. FakePlasmaShell runs each script in a fresh JavaScript
 * engine seeded with a prelude. FakePcmanfm keeps the current wallpaper and mode to decide
 * redraws. FakePortal reads the passed descriptor, builds a request path and queues a Response
 * signal to the caller.
 */
#include "FakePeers.h"

#include <QDBusMessage>
#include <QFile>
#include <QJSEngine>
#include <QJsonDocument>
#include <QMetaObject>

#include <sys/stat.h>
#include <unistd.h>

namespace vernoa::test {

namespace {
// What plasmashell gives a script, reduced to what a wallpaper script touches.
const char* const kPlasmaPrelude = R"JS(
var __printed = [];
function print(x) { __printed.push(String(x)); }
var __evil = 0;
function evil() { __evil++; }
// Two screens, the first one right of the second (Plasma numbers screens its own way).
var __screens = [{x: 1920, y: 0, width: 1280, height: 1024}, {x: 0, y: 0, width: 1920, height: 1080}];
var screenCount = __screens.length;
function screenGeometry(screen) { return __screens[screen]; }
var __desktops = [];
for (var __i = 0; __i < 2; __i++) {
    __desktops.push({
        screen: __i,
        wallpaperPlugin: "org.kde.slideshow",
        currentConfigGroup: [],
        config: {},
        writeConfig: function (key, value) {
            this.config[this.currentConfigGroup.concat([key]).join("/")] = value;
        }
    });
}
function desktops() { return __desktops; }
)JS";

// Returns 0 when stat fails, for example on a missing path, so a recorded inode of 0 means there
// was no file to stat.
quint64 inodeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return quint64(st.st_ino);
}
} // namespace

QObject* FakePlasmaShell::create(QDBusConnection& bus)
{
    auto* shell = new FakePlasmaShell;
    if (!bus.registerObject(QStringLiteral("/PlasmaShell"), shell,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.kde.plasmashell"))) {
        delete shell;
        return nullptr;
    }
    return shell;
}

QList<FakePlasmaShell::Run> FakePlasmaShell::runs() const
{
    QMutexLocker lock(&m_mutex);
    return m_runs;
}

void FakePlasmaShell::refuseWith(const QString& message)
{
    QMutexLocker lock(&m_mutex);
    m_refusal = message;
}

QString FakePlasmaShell::evaluateScript(const QString& script)
{
    QMutexLocker lock(&m_mutex);
    Run run;
    run.script = script;
    // A refused run is still recorded, with an empty error and no desktops, before the D-Bus error
    // reply goes out.
    if (!m_refusal.isEmpty()) {
        m_runs << run;
        sendErrorReply(QDBusError::Failed, m_refusal);
        return {};
    }
    // A new engine per call keeps one script's globals out of the next. The prelude runs first so
    // that print(), evil() and desktops() exist.
    QJSEngine engine;
    engine.evaluate(QString::fromLatin1(kPlasmaPrelude));
    const QJSValue result = engine.evaluate(script);
    if (result.isError())
        run.error = result.toString();
    // These are read even when the script threw, so evil() calls and prints made before the
    // exception still land in the run.
    run.evilCalls = engine.evaluate(QStringLiteral("__evil")).toInt();
    run.output = engine.evaluate(QStringLiteral("__printed.join('\\n')")).toString();
    // Keeps only each desktop's plugin and config. A config key is currentConfigGroup plus the
    // key, joined by '/': group ["Wallpaper","org.kde.image","General"] with key "Image" gives
    // "Wallpaper/org.kde.image/General/Image".
    const QString desktops =
        engine
            .evaluate(QStringLiteral("JSON.stringify(__desktops.map(function (d) {"
                                     " return {plugin: d.wallpaperPlugin, config: d.config}; }))"))
            .toString();
    run.desktops = QJsonDocument::fromJson(desktops.toUtf8()).array();
    m_runs << run;
    if (!run.error.isEmpty()) {
        sendErrorReply(QDBusError::Failed, run.error);
        return {};
    }
    return run.output;
}

QObject* FakePcmanfm::create(QDBusConnection& bus)
{
    auto* fm = new FakePcmanfm;
    if (!bus.registerObject(QStringLiteral("/Application"), fm, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.pcmanfm.PCManFM"))) {
        delete fm;
        return nullptr;
    }
    return fm;
}

QList<FakePcmanfm::Call> FakePcmanfm::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void FakePcmanfm::setWallpaper(const QString& path, const QString& mode)
{
    QMutexLocker lock(&m_mutex);
    Call call;
    call.path = path;
    call.mode = mode;
    // Inode and content are captured as the call arrives. If the file cannot be opened, content
    // stays empty.
    call.inode = inodeOf(path);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        call.content = file.readAll();
    // Calling twice with the same existing path sets redrawn only the first time, unless the mode
    // also changes.
    if (!path.isEmpty() && path != m_wallpaper && QFile::exists(path)) {
        m_wallpaper = path;
        call.redrawn = true;
    }
    static const QStringList known = {QStringLiteral("color"), QStringLiteral("stretch"),
                                      QStringLiteral("fit"), QStringLiteral("center"),
                                      QStringLiteral("tile")};
    // An unknown mode such as "zoom" leaves m_mode as it was, which starts as "none".
    if (known.contains(mode) && mode != m_mode) {
        m_mode = mode;
        call.redrawn = true;
    }
    // Derived from the stored state, not from this call's arguments. On a new object, ("a.bmp",
    // "zoom") gives redrawn true but showsPicture false, because the mode stays "none".
    call.showsPicture =
        !m_wallpaper.isEmpty() && known.contains(m_mode) && m_mode != QLatin1String("color");
    m_calls << call;
}

QObject* FakePortal::create(QDBusConnection& bus)
{
    // The portal keeps the connection so that the queued Response can be sent on it later.
    auto* portal = new FakePortal(bus);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                            QDBusConnection::ExportAllSlots |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        delete portal;
        return nullptr;
    }
    return portal;
}

QList<FakePortal::Call> FakePortal::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void FakePortal::setResponse(uint response)
{
    QMutexLocker lock(&m_mutex);
    m_response = response;
}

void FakePortal::setUseOwnHandle(bool own)
{
    QMutexLocker lock(&m_mutex);
    m_ownHandle = own;
}

QDBusObjectPath FakePortal::SetWallpaperFile(const QString& parentWindow,
                                             const QDBusUnixFileDescriptor& fd,
                                             const QVariantMap& options)
{
    QMutexLocker lock(&m_mutex);
    Call call;
    call.parentWindow = parentWindow;
    call.options = options;
    call.sender = message().service();
    // With an invalid descriptor, content stays empty.
    if (fd.isValid()) {
        QFile file;
        // Our own descriptor: the one in fd closes with it.
        if (file.open(::dup(fd.fileDescriptor()), QIODevice::ReadOnly,
                      QFileDevice::AutoCloseHandle))
            call.content = file.readAll();
    }
    const QString token = m_ownHandle ? QStringLiteral("portal_own_1")
                                      : options.value(QStringLiteral("handle_token")).toString();
    // The request object's path: the caller's unique name without ':' and with '.' -> '_'.
    QString senderPart = call.sender.mid(1);
    senderPart.replace(QLatin1Char('.'), QLatin1Char('_'));
    // For the sender ":1.42" and token "t", this gives
    // "/org/freedesktop/portal/desktop/request/1_42/t".
    call.handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + senderPart +
                  QLatin1Char('/') + token;
    m_calls << call;

    // The answer follows the method's reply, addressed to the caller alone, as the portal
    // sends it.
    const uint response = m_response;
    const QString handle = call.handle;
    const QString sender = call.sender;
    // The lambda captures copies taken under the lock, so a later setResponse or setUseOwnHandle
    // does not change this queued answer.
    QMetaObject::invokeMethod(
        this,
        [this, response, handle, sender] {
            QDBusMessage signal = QDBusMessage::createTargetedSignal(
                sender, handle, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"));
            // Response carries (u, a{sv}); the results map is empty.
            signal << response << QVariantMap();
            m_bus.send(signal);
        },
        Qt::QueuedConnection);
    return QDBusObjectPath(call.handle);
}

} // namespace vernoa::test
