/*
 * Registers the hotkey through the freedesktop GlobalShortcuts desktop portal over D-Bus, as a
 * chain of asynchronous steps: an optional host-registry Register, then CreateSession, then
 * ListShortcuts, and BindShortcuts only when the shortcut is not already known. Each portal
 * request answers through a Response signal on its own Request object, so request() subscribes
 * before sending, and onResponse advances m_step to the next step. A serial number is bumped by
 * every new call, answer, failure and unregistration, so replies to abandoned steps drop out.
 * Outcomes reach the owner through registrationChanged, presses through activated, and keys the
 * desktop reassigns through combinationChanged, after the trigger text has been read back into a
 * code and modifiers.
 */
#include "PortalGlobalHotkey.h"

#include "KeysymTable.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <X11/keysym.h>

namespace vernoa {

// Debug output traces each step; only warnings show by default, so a failed portal call is logged
// even when the category is not enabled.
Q_LOGGING_CATEGORY(lcPortalHotkey, "vernoa.platform.hotkey.portal", QtWarningMsg)

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kDesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kRegistryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");
const QString kResponse = QStringLiteral("Response");
// These slot strings are used for both connect and disconnect; disconnect must get the same string
// to remove the match, so each slot is spelled once here.
const char* const kResponseSlot = SLOT(onResponse(uint, QVariantMap));
const char* const kActivatedSlot =
    SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap));
const char* const kShortcutsChangedSlot = SLOT(onShortcutsChanged(QDBusMessage));

// A portal that has to be started first can take a moment; a dead one must not hang start-up.
constexpr int kAvailabilityTimeoutMs = 5000;

// Response codes of org.freedesktop.portal.Request.
constexpr uint kResponseSuccess = 0;
// Binding maps this code to its own reason; every other non-zero code counts as a plain refusal.
constexpr uint kResponseCancelled = 1;

// A variant holding a QDBusObjectPath yields its path; anything else goes through toString, so a
// plain string passes unchanged and an unconvertible value gives an empty string, which onResponse
// reports as PortalSessionMissing.
QString stringOrPath(const QVariant& v)
{
    // WORKAROUND(xdg-desktop-portal): session_handle is typed "s" in the interface, though it
    // is an object path; accept both.
    if (v.canConvert<QDBusObjectPath>() && v.userType() == qMetaTypeId<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v.toString();
}

// The keysym of a key as Qt names it. Printable Latin-1 keys share their codes with the
// keysyms; the others are listed, with the keypad's keys told apart by Qt::KeypadModifier.
std::optional<std::uint32_t> keysymOfQtKey(int key, bool keypad)
{
    // Keypad keys are checked first, so "Num+5" yields XK_KP_5 rather than the digit's keysym; a
    // keypad key not listed here falls through to the ordinary mappings.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return XK_KP_0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return XK_KP_Multiply;
        case Qt::Key_Plus:
            return XK_KP_Add;
        case Qt::Key_Minus:
            return XK_KP_Subtract;
        case Qt::Key_Period:
            return XK_KP_Decimal;
        case Qt::Key_Slash:
            return XK_KP_Divide;
        case Qt::Key_Enter:
            return XK_KP_Enter;
        default:
            break;
        }
    }
    // Here the Qt code is the keysym: Qt::Key_W is 0x57, which is also XK_W, and
    // virtualKeyForKeysym then finds the upper-case letter entry, code 87.
    if (key >= Qt::Key_Space && key <= 0xff)
        return static_cast<std::uint32_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16)
        return XK_F1 + (key - Qt::Key_F1);
    // Key_Backtab is how Qt reports Shift+Tab, so it maps to the Tab keysym while Shift stays
    // among the modifiers.
    static const std::pair<int, std::uint32_t> kNamed[] = {
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Backtab, XK_Tab},
        {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Pause, XK_Pause},
        {Qt::Key_Print, XK_Print},
        {Qt::Key_Clear, XK_Clear},
        {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End},
        {Qt::Key_Left, XK_Left},
        {Qt::Key_Up, XK_Up},
        {Qt::Key_Right, XK_Right},
        {Qt::Key_Down, XK_Down},
        {Qt::Key_PageUp, XK_Prior},
        {Qt::Key_PageDown, XK_Next},
        {Qt::Key_CapsLock, XK_Caps_Lock},
        {Qt::Key_NumLock, XK_Num_Lock},
        {Qt::Key_Help, XK_Help},
        {Qt::Key_Select, XK_Select},
        {Qt::Key_Execute, XK_Execute},
        {Qt::Key_Cancel, XK_Cancel},
    };
    for (const auto& [qtKey, keysym] : kNamed) {
        if (qtKey == key)
            return keysym;
    }
    // Keys not covered above have no keysym here, and the caller rejects the text.
    return std::nullopt;
}

// "Ctrl+Alt+W", "Ctrl+PgUp", "Num+5": the words of a QKeySequence.
std::optional<PortalGlobalHotkey::Combination> combinationOfKeySequence(const QString& text)
{
    // PortableText reads the English modifier words whatever the user's locale; text that does not
    // parse (zero keys) and a sequence of several chords both fail the count check.
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    const Qt::KeyboardModifiers known =
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::KeypadModifier;
    // Any modifier beyond the four, such as Meta, has no box in the window; returning nullopt lets
    // combinationOfTrigger try the other format.
    if (combination.key() == Qt::Key_unknown || (mods & ~known))
        return std::nullopt;
    const auto keysym = keysymOfQtKey(combination.key(), mods.testFlag(Qt::KeypadModifier));
    // For example, "Num+5" gives Key_5 with the keypad flag, then XK_KP_5, then code 101 (96 + 5).
    // The keypad flag is not kept as a modifier, since the code alone marks the keypad key.
    const std::optional<int> vk = keysym ? virtualKeyForKeysym(*keysym) : std::nullopt;
    if (!vk)
        return std::nullopt;
    HotkeyModifiers modifiers;
    modifiers.setFlag(HotkeyModifier::Control, mods.testFlag(Qt::ControlModifier));
    modifiers.setFlag(HotkeyModifier::Alt, mods.testFlag(Qt::AltModifier));
    modifiers.setFlag(HotkeyModifier::Shift, mods.testFlag(Qt::ShiftModifier));
    return PortalGlobalHotkey::Combination{*vk, modifiers};
}

// "CTRL+ALT+w", "SHIFT+Page_Up": modifiers in any case, then an xkbcommon keysym name.
std::optional<PortalGlobalHotkey::Combination> combinationOfShortcutsFormat(const QString& text)
{
    // The last "+"-separated part is the key, and everything before it a modifier: "CTRL+ALT+w"
    // gives key "w" with Control and Alt. A text such as "Ctrl++" leaves an empty part, which
    // matches no modifier, so it fails.
    QStringList parts = text.split(QLatin1Char('+'));
    const QString key = parts.takeLast().trimmed();
    HotkeyModifiers modifiers;
    for (const QString& part : std::as_const(parts)) {
        const QString name = part.trimmed().toLower();
        if (name == QLatin1String("ctrl") || name == QLatin1String("control") ||
            name == QLatin1String("primary"))
            modifiers |= HotkeyModifier::Control;
        else if (name == QLatin1String("alt"))
            modifiers |= HotkeyModifier::Alt;
        else if (name == QLatin1String("shift"))
            modifiers |= HotkeyModifier::Shift;
        else
            return std::nullopt; // Meta, Super, Hyper, …: no box for them
    }
    // The exact name first ("Print" is two codes, the first one listed is the key's), then
    // the name in any case.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        // For example, "SHIFT+Page_Up" matches exactly in the first pass, code 33; "shift+page_up"
        // matches only in the case-insensitive pass; a bare "W" matches the letter name "w" there,
        // code 87.
        for (const KeysymEntry& e : keysymTable()) {
            if (key.compare(QLatin1String(e.name), cs) == 0)
                return PortalGlobalHotkey::Combination{e.virtualKey, modifiers};
        }
    }
    return std::nullopt;
}
} // namespace

PortalGlobalHotkey::PortalGlobalHotkey(const QDBusConnection& bus, QString appId, QObject* parent)
    : GlobalHotkey(parent), m_bus(bus), m_appId(std::move(appId))
{
    // The pair and list types have to be known to the D-Bus type system before BindShortcuts
    // marshals the list and shortcutsFrom reads one back.
    qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
    qDBusRegisterMetaType<ShortcutList>();
}

PortalGlobalHotkey::~PortalGlobalHotkey()
{
    // Closes the portal session and drops every subscription, so no signal reaches a destroyed
    // object.
    unregisterHotkey();
}

// A blocking check meant for start-up: it reads the GlobalShortcuts interface's version property,
// and an error reply (no portal, no such interface, timeout) or an empty answer counts as
// unavailable.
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
    // Version 0, or a value that is not a number (toUInt gives 0), also counts as unavailable.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt() >= 1;
}

QString PortalGlobalHotkey::shortcutId()
{
    // The id is fixed, so ListShortcuts in a later run finds the shortcut bound by an earlier one,
    // and the signal handlers ignore every other id.
    return QStringLiteral("change-wallpaper");
}

QString PortalGlobalHotkey::sessionToken()
{
    return QStringLiteral("vernoa");
}

std::optional<PortalGlobalHotkey::Combination>
PortalGlobalHotkey::combinationOfTrigger(const QString& trigger)
{
    QString text = trigger.trimmed();
    // GTK's "<Control><Alt>w" in the same terms as "Control+Alt+w".
    static const QRegularExpression kAngleModifier(QStringLiteral("<([A-Za-z]+)>"));
    // For example, "<Control><Alt>w" becomes "Control+Alt+w"; trimming comes first, so text of
    // whitespace only fails the empty check.
    text.replace(kAngleModifier, QStringLiteral("\\1+"));
    if (text.isEmpty())
        return std::nullopt;
    // The Qt key-sequence form is tried first, and anything it cannot read goes to the
    // xkbcommon-name form.
    if (const auto combination = combinationOfKeySequence(text))
        return combination;
    return combinationOfShortcutsFormat(text);
}

QString PortalGlobalHotkey::backendName() const
{
    return QStringLiteral("デスクトップポータル");
}

bool PortalGlobalHotkey::isSupported() const
{
    // Only the bus is checked here; a portal that does not answer shows up later as a failed
    // request.
    return m_bus.isConnected();
}

HotkeyResult PortalGlobalHotkey::unsupported() const
{
    return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(),
                                 HotkeyReason::NoSessionBusForPortal);
}

QString PortalGlobalHotkey::newToken() const
{
    // "vernoa" followed by 8 zero-padded hex digits of a random 32-bit number, e.g. 0x1a2b gives
    // "vernoa00001a2b"; each request gets a fresh token and so its own Request object path.
    return QStringLiteral("vernoa%1")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString PortalGlobalHotkey::requestPath(const QString& token) const
{
    // Predicts the Request object's path from the caller's unique bus name: ":1.42" loses the
    // colon and its dots become underscores, giving ".../request/1_42/<token>".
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
    // A refusal here returns at once, before any portal call starts.
    if (const auto refusal = refusalBeforeRegistering(virtualKey, modifiers))
        return *refusal;
    // Kept so that takeTrigger can compare the desktop's key with the one asked for, and so later
    // results can name the combination.
    m_requested = {virtualKey, modifiers};
    m_combination = hotkeyDisplayText(virtualKey, modifiers);
    m_trigger = shortcutTrigger(virtualKey, modifiers);
    // A code with no keysym name has no trigger text the portal could read.
    if (m_trigger.isEmpty()) {
        return HotkeyResult::refused(HotkeyOutcome::NoSuchKey, backendName(),
                                     HotkeyReason::NoPortalKey, m_combination);
    }
    m_triggerDescription.clear();
    // Without an app id, the host registry is skipped and the session is created directly.
    if (m_appId.isEmpty())
        createSession();
    else
        registerAppId();
    // The real outcome arrives later through registrationChanged, from succeed, awaitUser or fail.
    return HotkeyResult::pending(backendName());
}

void PortalGlobalHotkey::unregisterHotkey()
{
    // With no step begun there is nothing to undo, so the destructor of a never-registered hotkey
    // leaves the bus alone.
    if (m_step == Step::Idle)
        return;
    // Bumping the serial makes any reply still on its way for the abandoned step return without
    // effect.
    ++m_serial;
    stopListening();
    closeSession();
    m_step = Step::Idle;
    m_triggerDescription.clear();
}

void PortalGlobalHotkey::registerAppId()
{
    // Setting a non-Idle step lets unregisterHotkey cancel the chain even before any portal
    // request exists.
    m_step = Step::Registering;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kDesktopPath, kRegistryInterface,
                                                       QStringLiteral("Register"));
    call << m_appId << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The serial is taken after the call is sent; any later step or unregistration changes
    // m_serial, and the lambda then returns.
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
                // Registry errors are only logged; the session request goes ahead in every case.
                createSession();
            });
}

void PortalGlobalHotkey::createSession()
{
    // handle_token names this request's Request object, while the fixed session token names the
    // session itself.
    const QString token = newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kDesktopPath, kShortcutsInterface,
                                                       QStringLiteral("CreateSession"));
    // WORKAROUND(KDE Plasma 5.27): the portal keeps a session's shortcuts in KGlobalAccel
    // under the session's token; a key the user assigned there reaches only a session of the
    // same token. One token for every session keeps the key from one run to the next. The
    // object path still differs between programs: it holds the caller's bus name.
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), sessionToken()}};
    request(call, token, Step::CreatingSession);
}

void PortalGlobalHotkey::listShortcuts()
{
    const QString token = newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kDesktopPath, kShortcutsInterface,
                                                       QStringLiteral("ListShortcuts"));
    // The session handle goes out typed as an object path, as the method's signature needs, though
    // the portal reported it in the results.
    call << QVariant::fromValue(QDBusObjectPath(m_sessionHandle))
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    // The Listing answer either finds the shortcut already bound and succeeds, or leads on to
    // bindShortcuts.
    request(call, token, Step::Listing);
}

void PortalGlobalHotkey::bindShortcuts()
{
    const QString token = newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kDesktopPath, kShortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    // One shortcut, with its description and the preferred_trigger from shortcutTrigger; the
    // desktop may bind another key or none, and onResponse's Binding case handles each.
    const ShortcutList shortcuts{{shortcutId(),
                                  {{QStringLiteral("description"), QStringLiteral("壁紙を変更")},
                                   {QStringLiteral("preferred_trigger"), m_trigger}}}};
    // No parent window: the program may be in the tray when it registers at start-up.
    call << QVariant::fromValue(QDBusObjectPath(m_sessionHandle)) << QVariant::fromValue(shortcuts)
         << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    request(call, token, Step::Binding);
}

// The common path of the three portal requests.
void PortalGlobalHotkey::request(QDBusMessage call, const QString& token, Step step)
{
    // The step is set before the call, so onResponse knows which answer it is handling.
    m_step = step;
    // Subscribing to the predicted path before sending ensures a fast Response is not lost.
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
                // A successful reply carries the path of the Request object that will answer.
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (reply.isError()) {
                    qCWarning(lcPortalHotkey)
                        << "portal call failed:" << reply.error().name() << reply.error().message();
                    // fail closes everything and reports the portal's error text along with the
                    // reason.
                    fail(HotkeyReason::PortalCallRefused, reply.error().message());
                    return;
                }
                // Portals older than the predictable request paths answer elsewhere.
                listen(reply.value().path());
            });
}

bool PortalGlobalHotkey::listen(const QString& path)
{
    // When the path is already watched, the connection is kept instead of being dropped and added
    // again.
    if (path == m_listeningPath)
        return true;
    stopListening();
    m_listeningPath = path;
    // Only one Request is watched at a time; the old connection was dropped just before.
    return m_bus.connect(kService, path, kRequestInterface, kResponse, this, kResponseSlot);
}

void PortalGlobalHotkey::stopListening()
{
    // Disconnect needs the same service, path, interface, signal and slot used to connect.
    if (!m_listeningPath.isEmpty())
        m_bus.disconnect(kService, m_listeningPath, kRequestInterface, kResponse, this,
                         kResponseSlot);
    m_listeningPath.clear();
}

PortalGlobalHotkey::ShortcutList PortalGlobalHotkey::shortcutsFrom(const QVariant& value)
{
    ShortcutList list;
    // Taken out of a variant, the list arrives as a QDBusArgument that needs explicit extraction;
    // a value already of the list type is used as it is; anything else yields an empty list, so
    // lookups in it find nothing.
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
    // Bumping the serial makes this request's method reply, if it is still to come, return without
    // effect; stopListening ends this Request's watch before the next request starts its own.
    ++m_serial;
    stopListening();
    switch (m_step) {
    case Step::CreatingSession: {
        if (response != kResponseSuccess) {
            fail(HotkeyReason::PortalNoSession);
            return;
        }
        m_sessionHandle = stringOrPath(results.value(QStringLiteral("session_handle")));
        if (m_sessionHandle.isEmpty()) {
            fail(HotkeyReason::PortalSessionMissing);
            return;
        }
        // Activated and ShortcutsChanged are emitted on the desktop object for all sessions, and
        // the handlers filter by session handle; they are connected once the session exists, and
        // closeSession undoes them.
        const bool presses = m_bus.connect(kService, kDesktopPath, kShortcutsInterface,
                                           QStringLiteral("Activated"), this, kActivatedSlot);
        const bool changes =
            m_bus.connect(kService, kDesktopPath, kShortcutsInterface,
                          QStringLiteral("ShortcutsChanged"), this, kShortcutsChangedSlot);
        // If either connection succeeded, there is something to disconnect later.
        m_signalsConnected = presses || changes;
        listShortcuts();
        return;
    }
    case Step::Listing: {
        // A failed listing is not fatal: binding is tried instead.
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
            fail(HotkeyReason::PortalCancelled);
            return;
        }
        if (response != kResponseSuccess) {
            fail(HotkeyReason::PortalNotBound);
            return;
        }
        for (const auto& shortcut : shortcutsFrom(results.value(QStringLiteral("shortcuts")))) {
            if (shortcut.first == shortcutId()) {
                // trigger_description may be empty; succeed then reports the hotkey as registered,
                // and takeTrigger changes nothing.
                succeed(shortcut.second.value(QStringLiteral("trigger_description")).toString());
                return;
            }
        }
        // Accepted, but no key bound: the desktop leaves that to the user.
        awaitUser();
        return;
    }
    // Answers arriving in these steps do not belong to a running request and are ignored.
    case Step::Idle:
    case Step::Registering:
    case Step::AwaitingUser:
    case Step::Bound:
        return;
    }
}

void PortalGlobalHotkey::onActivated(const QDBusObjectPath& session, const QString& id,
                                     qulonglong timestamp, const QVariantMap& options)
{
    // Presses of other sessions or other shortcut ids are ignored.
    Q_UNUSED(options)
    if (session.path() != m_sessionHandle || id != shortcutId())
        return;
    if (m_step == Step::AwaitingUser) {
        // WORKAROUND(KDE Plasma 5.27): the portal never reports the key the user assigned,
        // neither by ShortcutsChanged nor in ListShortcuts; it only delivers its presses. The
        // first press says the key is there.
        qCDebug(lcPortalHotkey) << "a key was assigned in the desktop's settings";
        // After succeed the step is Bound, so this first press falls through and is emitted as
        // activated too.
        succeed(QString());
    }
    // Presses during the request chain, after a failure or after unregistering, emit nothing.
    if (m_step != Step::Bound)
        return;
    qCDebug(lcPortalHotkey) << "activated at" << timestamp;
    emit activated();
}

void PortalGlobalHotkey::onShortcutsChanged(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    // Messages of any other shape, or about another session, are ignored.
    if (message.signature() != QLatin1String("oa(sa{sv})") || args.size() != 2 ||
        args.at(0).value<QDBusObjectPath>().path() != m_sessionHandle)
        return;
    // Before the binding is answered, its answer says what was bound.
    if (m_step != Step::AwaitingUser && m_step != Step::Bound)
        return;
    for (const auto& shortcut : shortcutsFrom(args.at(1))) {
        if (shortcut.first != shortcutId())
            continue;
        const QString trigger =
            shortcut.second.value(QStringLiteral("trigger_description")).toString();
        qCDebug(lcPortalHotkey) << "the desktop changed the shortcut to" << trigger;
        if (trigger.isEmpty())
            return; // still no key: presses cannot come yet
        // While awaiting the user, the first key completes registration; once bound, only the
        // shown combination is updated.
        if (m_step == Step::AwaitingUser)
            succeed(trigger);
        else
            takeTrigger(trigger);
        return;
    }
}

void PortalGlobalHotkey::succeed(const QString& triggerDescription)
{
    m_step = Step::Bound;
    m_triggerDescription = triggerDescription;
    qCDebug(lcPortalHotkey) << "bound" << m_trigger << "as" << triggerDescription;
    emit registrationChanged(HotkeyResult::registered(backendName()));
    // A receiver of registrationChanged may run at once and unregister or register again, changing
    // m_step; the check then skips taking the trigger.
    if (m_step == Step::Bound)
        takeTrigger(triggerDescription);
}

void PortalGlobalHotkey::awaitUser()
{
    // The session stays open: a press or a ShortcutsChanged with a key later completes
    // registration through onActivated or onShortcutsChanged.
    m_step = Step::AwaitingUser;
    qCDebug(lcPortalHotkey) << "bound without a key; the user assigns it";
    emit registrationChanged(HotkeyResult::awaitingUser(
        backendName(), HotkeyReason::AssignInDesktopSettings, m_combination));
}

void PortalGlobalHotkey::takeTrigger(const QString& triggerDescription)
{
    // Stored even when empty or unreadable, so the description holds the desktop's latest answer.
    m_triggerDescription = triggerDescription;
    if (triggerDescription.isEmpty())
        return;
    const std::optional<Combination> combination = combinationOfTrigger(triggerDescription);
    if (!combination) {
        // Presses still arrive; the field keeps the combination Vernoa asked for.
        qCDebug(lcPortalHotkey) << "cannot name the desktop's key" << triggerDescription;
        return;
    }
    // An unchanged key needs no announcement: e.g. a bound "CTRL+F12" read back as code 123 with
    // Control equals what was asked.
    if (*combination == m_requested)
        return;
    m_requested = *combination;
    m_combination = hotkeyDisplayText(combination->virtualKey, combination->modifiers);
    // Listeners move the field to the desktop's key, and m_combination now names it in later
    // result texts.
    emit combinationChanged(combination->virtualKey, combination->modifiers);
}

void PortalGlobalHotkey::fail(HotkeyReason reason, const QString& systemText)
{
    // The same teardown as unregisterHotkey, after which the refusal reports the combination and
    // any text from the portal.
    ++m_serial;
    stopListening();
    closeSession();
    m_step = Step::Idle;
    emit registrationChanged(HotkeyResult::refused(HotkeyOutcome::Failed, backendName(), reason,
                                                   m_combination, systemText));
}

void PortalGlobalHotkey::closeSession()
{
    if (m_signalsConnected) {
        m_bus.disconnect(kService, kDesktopPath, kShortcutsInterface, QStringLiteral("Activated"),
                         this, kActivatedSlot);
        m_bus.disconnect(kService, kDesktopPath, kShortcutsInterface,
                         QStringLiteral("ShortcutsChanged"), this, kShortcutsChangedSlot);
        m_signalsConnected = false;
    }
    // Without a session handle, such as after a failure before CreatingSession finished, there is
    // no session to close.
    if (m_sessionHandle.isEmpty())
        return;
    // Closing the session gives the shortcut back to the desktop until the next session.
    m_bus.asyncCall(QDBusMessage::createMethodCall(kService, m_sessionHandle, kSessionInterface,
                                                   QStringLiteral("Close")));
    // The Close call is not awaited; clearing the handle at once keeps a later close from sending
    // it a second time.
    m_sessionHandle.clear();
}

} // namespace vernoa
