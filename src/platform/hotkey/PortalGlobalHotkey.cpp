#include "PortalGlobalHotkey.h"

#include "KeysymTable.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QRandomGenerator>

namespace vernoa {

Q_LOGGING_CATEGORY(lcPortalHotkey, "vernoa.platform.hotkey.portal", QtWarningMsg)

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kDesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kRegistryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");
const QString kResponse = QStringLiteral("Response");
const char* const kResponseSlot = SLOT(onResponse(uint, QVariantMap));
const char* const kActivatedSlot =
    SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap));

// A portal that has to be started first can take a moment; a dead one must not hang start-up.
constexpr int kAvailabilityTimeoutMs = 5000;

// Response codes of org.freedesktop.portal.Request.
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;

QString stringOrPath(const QVariant& v)
{
    // WORKAROUND(xdg-desktop-portal): session_handle is typed "s" in the interface, though it
    // is an object path; accept both.
    if (v.canConvert<QDBusObjectPath>() && v.userType() == qMetaTypeId<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v.toString();
}
} // namespace

PortalGlobalHotkey::PortalGlobalHotkey(const QDBusConnection& bus, QString appId, QObject* parent)
    : GlobalHotkey(parent), m_bus(bus), m_appId(std::move(appId))
{
    qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
    qDBusRegisterMetaType<ShortcutList>();
}

PortalGlobalHotkey::~PortalGlobalHotkey()
{
    unregisterHotkey();
}

bool PortalGlobalHotkey::isAvailable(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kDesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kShortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kAvailabilityTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcPortalHotkey) << "no GlobalShortcuts portal:" << reply.errorMessage();
        return false;
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt() >= 1;
}

QString PortalGlobalHotkey::shortcutId()
{
    return QStringLiteral("change-wallpaper");
}

QString PortalGlobalHotkey::backendName() const
{
    return QStringLiteral("デスクトップポータル");
}

bool PortalGlobalHotkey::isSupported() const
{
    return m_bus.isConnected();
}

QString PortalGlobalHotkey::unsupportedReason() const
{
    if (isSupported())
        return {};
    return QStringLiteral("セッションバス (D-Bus) に接続できないため、デスクトップのホットキー"
                          "機能を使えません。");
}

QString PortalGlobalHotkey::newToken() const
{
    return QStringLiteral("vernoa%1")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString PortalGlobalHotkey::requestPath(const QString& token) const
{
    QString sender = m_bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kDesktopPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

HotkeyResult PortalGlobalHotkey::registerHotkey(int virtualKey, HotkeyModifiers modifiers)
{
    // Whatever was registered goes first: a refused request leaves nothing registered.
    unregisterHotkey();
    if (const auto refusal = refusalBeforeRegistering(virtualKey, modifiers))
        return *refusal;
    m_combination = hotkeyDisplayText(virtualKey, modifiers);
    m_trigger = shortcutTrigger(virtualKey, modifiers);
    if (m_trigger.isEmpty()) {
        return HotkeyResult::refused(
            HotkeyOutcome::NoSuchKey, backendName(),
            QStringLiteral("%1 のキーはデスクトップに伝えられないため、ホットキーにできません。"
                           "別のキーを選んでください。")
                .arg(m_combination));
    }
    m_triggerDescription.clear();
    if (m_appId.isEmpty())
        createSession();
    else
        registerAppId();
    return HotkeyResult::pending(backendName());
}

void PortalGlobalHotkey::unregisterHotkey()
{
    if (m_step == Step::Idle)
        return;
    ++m_serial;
    stopListening();
    closeSession();
    m_step = Step::Idle;
    m_triggerDescription.clear();
}

void PortalGlobalHotkey::registerAppId()
{
    m_step = Step::Registering;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kDesktopPath, kRegistryInterface,
                                                       QStringLiteral("Register"));
    call << m_appId << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const quint64 serial = ++m_serial;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, serial](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (serial != m_serial)
                    return;
                // WORKAROUND(xdg-desktop-portal 1.21): a program outside a sandbox must name
                // its app id first or CreateSession is refused
                // (https://github.com/flatpak/xdg-desktop-portal/pull/1817). Portals before
                // 1.21 have no registry and need none: go on either way.
                if (w->isError())
                    qCDebug(lcPortalHotkey) << "host registry:" << w->error().message();
                createSession();
            });
}

void PortalGlobalHotkey::createSession()
{
    const QString token = newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kDesktopPath, kShortcutsInterface,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), newToken()}};
    request(call, token, Step::CreatingSession);
}

void PortalGlobalHotkey::listShortcuts()
{
    const QString token = newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kDesktopPath, kShortcutsInterface,
                                                       QStringLiteral("ListShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_sessionHandle))
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    request(call, token, Step::Listing);
}

void PortalGlobalHotkey::bindShortcuts()
{
    const QString token = newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kDesktopPath, kShortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    const ShortcutList shortcuts{{shortcutId(),
                                  {{QStringLiteral("description"), QStringLiteral("壁紙を変更")},
                                   {QStringLiteral("preferred_trigger"), m_trigger}}}};
    // No parent window: the program may be in the tray when it registers at start-up.
    call << QVariant::fromValue(QDBusObjectPath(m_sessionHandle)) << QVariant::fromValue(shortcuts)
         << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    request(call, token, Step::Binding);
}

void PortalGlobalHotkey::request(QDBusMessage call, const QString& token, Step step)
{
    m_step = step;
    listen(requestPath(token));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const quint64 serial = ++m_serial;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, serial](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // The answer may come before the reply when this side's events are late: the
                // request has then been answered and the next one may be waiting, so the
                // reply has nothing left to say.
                if (serial != m_serial)
                    return;
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (reply.isError()) {
                    qCWarning(lcPortalHotkey)
                        << "portal call failed:" << reply.error().name() << reply.error().message();
                    fail(QStringLiteral("デスクトップポータルが %1 の登録を受け付けませんでした"
                                        "（%2）。")
                             .arg(m_combination, reply.error().message()));
                    return;
                }
                // Portals older than the predictable request paths answer elsewhere.
                listen(reply.value().path());
            });
}

bool PortalGlobalHotkey::listen(const QString& path)
{
    if (path == m_listeningPath)
        return true;
    stopListening();
    m_listeningPath = path;
    return m_bus.connect(kService, path, kRequestInterface, kResponse, this, kResponseSlot);
}

void PortalGlobalHotkey::stopListening()
{
    if (!m_listeningPath.isEmpty())
        m_bus.disconnect(kService, m_listeningPath, kRequestInterface, kResponse, this,
                         kResponseSlot);
    m_listeningPath.clear();
}

PortalGlobalHotkey::ShortcutList PortalGlobalHotkey::shortcutsFrom(const QVariant& value)
{
    ShortcutList list;
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg >> list;
    } else if (value.canConvert<ShortcutList>()) {
        list = value.value<ShortcutList>();
    }
    return list;
}

void PortalGlobalHotkey::onResponse(uint response, const QVariantMap& results)
{
    qCDebug(lcPortalHotkey) << "response" << response << "in step" << int(m_step) << results;
    ++m_serial;
    stopListening();
    switch (m_step) {
    case Step::CreatingSession: {
        if (response != kResponseSuccess) {
            fail(
                QStringLiteral("デスクトップポータルがホットキーのセッションを作れませんでした。"));
            return;
        }
        m_sessionHandle = stringOrPath(results.value(QStringLiteral("session_handle")));
        if (m_sessionHandle.isEmpty()) {
            fail(QStringLiteral("デスクトップポータルの返事にセッションがありませんでした。"));
            return;
        }
        m_activatedConnected = m_bus.connect(kService, kDesktopPath, kShortcutsInterface,
                                             QStringLiteral("Activated"), this, kActivatedSlot);
        listShortcuts();
        return;
    }
    case Step::Listing: {
        if (response == kResponseSuccess) {
            for (const auto& shortcut : shortcutsFrom(results.value(QStringLiteral("shortcuts")))) {
                if (shortcut.first == shortcutId()) {
                    // WORKAROUND(KDE): bound in an earlier run, the desktop keeps it; binding
                    // again would show Plasma's shortcut dialog at every start.
                    succeed(
                        shortcut.second.value(QStringLiteral("trigger_description")).toString());
                    return;
                }
            }
        }
        bindShortcuts();
        return;
    }
    case Step::Binding: {
        if (response == kResponseCancelled) {
            fail(QStringLiteral("%1 の登録はデスクトップで取り消されました。").arg(m_combination));
            return;
        }
        if (response != kResponseSuccess) {
            fail(QStringLiteral("デスクトップが %1 をホットキーとして登録できませんでした。")
                     .arg(m_combination));
            return;
        }
        for (const auto& shortcut : shortcutsFrom(results.value(QStringLiteral("shortcuts")))) {
            if (shortcut.first == shortcutId()) {
                succeed(shortcut.second.value(QStringLiteral("trigger_description")).toString());
                return;
            }
        }
        fail(QStringLiteral("デスクトップは %1 にキーを割り当てませんでした。").arg(m_combination));
        return;
    }
    case Step::Idle:
    case Step::Registering:
    case Step::Bound:
        return;
    }
}

void PortalGlobalHotkey::onActivated(const QDBusObjectPath& session, const QString& id,
                                     qulonglong timestamp, const QVariantMap& options)
{
    Q_UNUSED(options)
    if (m_step != Step::Bound || session.path() != m_sessionHandle || id != shortcutId())
        return;
    qCDebug(lcPortalHotkey) << "activated at" << timestamp;
    emit activated();
}

void PortalGlobalHotkey::succeed(const QString& triggerDescription)
{
    m_step = Step::Bound;
    m_triggerDescription = triggerDescription;
    qCDebug(lcPortalHotkey) << "bound" << m_trigger << "as" << triggerDescription;
    emit registrationChanged(HotkeyResult::registered(backendName()));
}

void PortalGlobalHotkey::fail(const QString& reason)
{
    ++m_serial;
    stopListening();
    closeSession();
    m_step = Step::Idle;
    emit registrationChanged(HotkeyResult::refused(HotkeyOutcome::Failed, backendName(), reason));
}

void PortalGlobalHotkey::closeSession()
{
    if (m_activatedConnected) {
        m_bus.disconnect(kService, kDesktopPath, kShortcutsInterface, QStringLiteral("Activated"),
                         this, kActivatedSlot);
        m_activatedConnected = false;
    }
    if (m_sessionHandle.isEmpty())
        return;
    // Closing the session gives the shortcut back to the desktop until the next session.
    m_bus.asyncCall(QDBusMessage::createMethodCall(kService, m_sessionHandle, kSessionInterface,
                                                   QStringLiteral("Close")));
    m_sessionHandle.clear();
}

} // namespace vernoa
