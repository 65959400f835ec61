#include "KGlobalAccelHotkey.h"

#include "QtKeyTranslation.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QKeySequence>
#include <QLoggingCategory>

namespace vernoa {
namespace {

// A key sequence as kglobalaccel 5.90 and later take it: (ai), up to four keys pressed one
// after the other, unused ones 0.
struct KeySequenceArgument
{
    QList<int> keys;
};

// KGlobalAccel::MatchType as it goes over the bus: (i).
struct MatchTypeArgument
{
    int value = 0; // Equal
};

QDBusArgument& operator<<(QDBusArgument& arg, const KeySequenceArgument& sequence)
{
    QList<int> four = sequence.keys;
    four.resize(4, 0);
    arg.beginStructure();
    arg << four;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, KeySequenceArgument& sequence)
{
    arg.beginStructure();
    arg >> sequence.keys;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MatchTypeArgument& type)
{
    arg.beginStructure();
    arg << type.value;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MatchTypeArgument& type)
{
    arg.beginStructure();
    arg >> type.value;
    arg.endStructure();
    return arg;
}

} // namespace
} // namespace vernoa

Q_DECLARE_METATYPE(vernoa::KeySequenceArgument)
Q_DECLARE_METATYPE(vernoa::MatchTypeArgument)

namespace vernoa {

Q_LOGGING_CATEGORY(lcKGlobalAccel, "vernoa.platform.hotkey.kglobalaccel", QtWarningMsg)

namespace {
const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString kPressed = QStringLiteral("globalShortcutPressed");
const QString kReleased = QStringLiteral("globalShortcutReleased");
// kglobalaccel 5.90 and later tell a change in the desktop's settings with the list of key
// sequences; earlier ones with a list of keys. Both are listened to.
const QString kChanged = QStringLiteral("yourShortcutsChanged");
const QString kChangedBefore590 = QStringLiteral("yourShortcutGotChanged");
const char* const kPressedSlot = SLOT(onPressed(QString, QString, qlonglong));
const char* const kReleasedSlot = SLOT(onReleased(QString, QString, qlonglong));
const char* const kChangedSlot = SLOT(onShortcutsChanged(QDBusMessage));

// A held key repeats its press (on X11 every 40 ms or so, after a delay of 600–660 ms) until
// its one release. Where no release has come since the last press (kglobalaccel before 5.83
// sends none), a press this soon after the one before is taken for a repeat.
constexpr qlonglong kRepeatWindowMs = 1000;

// setShortcut's flags: present (a running program owns the action, so its key is grabbed)
// and no autoloading (set these keys, not the ones kglobalaccel kept from an earlier run).
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

// kglobalaccel answers at once; one that hangs must not hold the program up for long.
constexpr int kCallTimeoutMs = 10000;

constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkAlt = 18;
constexpr int kVkTab = 9;

// The keys whose symbol depends on the keyboard layout and the shift state: the digit row and
// the punctuation keys.
bool isSymbolKey(int virtualKey)
{
    return (virtualKey >= '0' && virtualKey <= '9') || usLayoutQtKeyFromVirtualKey(virtualKey);
}

// The first key of each sequence of an a(ai); a sequence of several keys in a row gives -1,
// which no combination of the window can be, an empty one nothing.
QList<int> firstKeys(const QDBusArgument& arg)
{
    QList<int> keys;
    arg.beginArray();
    while (!arg.atEnd()) {
        KeySequenceArgument sequence;
        arg >> sequence;
        sequence.keys.removeAll(0);
        if (sequence.keys.size() == 1)
            keys << sequence.keys.constFirst();
        else if (sequence.keys.size() > 1)
            keys << -1;
    }
    arg.endArray();
    return keys;
}

// kglobalacceld 6 may be built without the methods that take plain key codes.
bool unknownMethod(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage &&
           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
}

QString keyText(int key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}
} // namespace

KGlobalAccelHotkey::KGlobalAccelHotkey(const QDBusConnection& bus, QString component,
                                       QString friendlyName, QObject* parent)
    : GlobalHotkey(parent), m_bus(bus), m_component(std::move(component)),
      m_friendlyName(std::move(friendlyName))
{
    qDBusRegisterMetaType<KeySequenceArgument>();
    qDBusRegisterMetaType<QList<KeySequenceArgument>>();
    qDBusRegisterMetaType<MatchTypeArgument>();
    auto* watcher =
        new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &KGlobalAccelHotkey::onServiceRegistered);
}

KGlobalAccelHotkey::~KGlobalAccelHotkey()
{
    unregisterHotkey();
}

QString KGlobalAccelHotkey::actionName()
{
    return QStringLiteral("change-wallpaper");
}

QString KGlobalAccelHotkey::actionFriendlyName()
{
    return QStringLiteral("壁紙を変更");
}

QStringList KGlobalAccelHotkey::actionId() const
{
    return {m_component, actionName(), m_friendlyName, actionFriendlyName()};
}

QString KGlobalAccelHotkey::backendName() const
{
    return QStringLiteral("KDE");
}

bool KGlobalAccelHotkey::isSupported() const
{
    return m_bus.isConnected();
}

HotkeyResult KGlobalAccelHotkey::unsupported() const
{
    return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(),
                                 HotkeyReason::NoSessionBusForKde);
}

std::optional<int> KGlobalAccelHotkey::shortcutKey(int virtualKey, HotkeyModifiers modifiers)
{
    // A modifier alone is no shortcut to KDE.
    if (virtualKey == kVkShift || virtualKey == kVkControl || virtualKey == kVkAlt)
        return std::nullopt;
    const bool shift = modifiers.testFlag(HotkeyModifier::Shift);
    // WORKAROUND(KDE): kglobalaccel names a key pressed with Shift by the symbol Shift makes of
    // it when that is not a letter: Ctrl+Shift+1 arrives as "Ctrl+!" on a US keyboard and as
    // another symbol elsewhere, so a shortcut set as Ctrl+Shift+1 never fires.
    if (shift && isSymbolKey(virtualKey))
        return std::nullopt;
    std::optional<int> key = qtKeyFromVirtualKey(virtualKey);
    if (!key)
        key = usLayoutQtKeyFromVirtualKey(virtualKey);
    if (!key)
        return std::nullopt;
    // Shift+Tab is Backtab to Qt and to KDE; Shift+Tab itself is refused.
    if (virtualKey == kVkTab && shift)
        key = Qt::Key_Backtab;
    int code = *key;
    if (modifiers.testFlag(HotkeyModifier::Control))
        code |= Qt::ControlModifier;
    if (modifiers.testFlag(HotkeyModifier::Alt))
        code |= Qt::AltModifier;
    if (shift)
        code |= Qt::ShiftModifier;
    return code;
}

std::optional<HotkeyCombination> KGlobalAccelHotkey::combinationOfShortcutKey(int key)
{
    if (key == 0 || (key & (Qt::MetaModifier | Qt::GroupSwitchModifier)))
        return std::nullopt;
    HotkeyCombination c;
    if (key & Qt::ControlModifier)
        c.modifiers |= HotkeyModifier::Control;
    if (key & Qt::AltModifier)
        c.modifiers |= HotkeyModifier::Alt;
    if (key & Qt::ShiftModifier)
        c.modifiers |= HotkeyModifier::Shift;
    const int code = key & ~int(Qt::KeyboardModifierMask);
    const Qt::KeyboardModifiers keypad(key & Qt::KeypadModifier);
    std::optional<int> vk = virtualKeyFromQtKey(code, keypad);
    if (code == Qt::Key_Backtab)
        c.modifiers |= HotkeyModifier::Shift;
    if (!vk && !keypad)
        vk = usLayoutVirtualKeyFromQtKey(code);
    if (!vk)
        return std::nullopt;
    c.virtualKey = *vk;
    // Only what registering gives back, as the same key: a shifted symbol ("Ctrl+:") names a
    // key with Shift that KDE cannot be given, a keypad key without Num Lock the plain key.
    if (shortcutKey(c.virtualKey, c.modifiers) != key)
        return std::nullopt;
    return c;
}

QDBusMessage KGlobalAccelHotkey::call(const QString& method, const QList<QVariant>& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return m_bus.call(message, QDBus::Block, kCallTimeoutMs);
}

HotkeyResult KGlobalAccelHotkey::registerHotkey(int virtualKey, HotkeyModifiers modifiers)
{
    // Whatever was registered goes first: a refused request leaves nothing registered.
    unregisterHotkey();
    if (const auto refusal = refusalBeforeRegistering(virtualKey, modifiers))
        return *refusal;
    const QString combination = hotkeyDisplayText(virtualKey, modifiers);
    const std::optional<int> key = shortcutKey(virtualKey, modifiers);
    if (!key) {
        const bool shifted = modifiers.testFlag(HotkeyModifier::Shift) && isSymbolKey(virtualKey);
        return HotkeyResult::refused(
            HotkeyOutcome::NoSuchKey, backendName(),
            shifted ? HotkeyReason::KdeShiftedSymbol : HotkeyReason::NoKdeKey, combination);
    }
    const HotkeyResult result = take(*key, combination);
    if (result.ok()) {
        m_registered = true;
        m_combination = {virtualKey, modifiers};
        m_key = *key;
    }
    return result;
}

HotkeyResult KGlobalAccelHotkey::take(int key, const QString& combination)
{
    auto failed = [&](const QDBusMessage& reply) {
        qCWarning(lcKGlobalAccel) << "kglobalaccel:" << reply.errorName() << reply.errorMessage();
        return HotkeyResult::refused(HotkeyOutcome::Failed, backendName(),
                                     HotkeyReason::KGlobalAccelNoAnswer, combination,
                                     reply.errorMessage());
    };

    // The same action id as any earlier run's: kglobalaccel keeps one action under it, a
    // leftover of a run that ended without giving it back included.
    QDBusMessage reply = call(QStringLiteral("doRegister"), {actionId()});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return failed(reply);
    reply = call(QStringLiteral("getComponent"), {m_component});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        const HotkeyResult result = failed(reply);
        release();
        return result;
    }
    m_componentPath = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    // Listening before the key is set, so no press of it can be missed.
    listen();
    const uint flags = kSetPresent | kNoAutoloading;
    reply = call(QStringLiteral("setShortcut"),
                 {actionId(), QVariant::fromValue(QList<int>{key}), QVariant::fromValue(flags)});
    bool sequences = false;
    if (unknownMethod(reply)) {
        // WORKAROUND(kglobalacceld 6): built without the methods deprecated in 5.90, it takes
        // the keys as key sequences only.
        sequences = true;
        reply = call(QStringLiteral("setShortcutKeys"),
                     {actionId(),
                      QVariant::fromValue(QList<KeySequenceArgument>{KeySequenceArgument{{key}}}),
                      QVariant::fromValue(flags)});
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        const HotkeyResult result = failed(reply);
        release();
        return result;
    }
    // The keys it gave: the one asked for, or 0 in its place when it is not to be had.
    const QVariant answer = reply.arguments().constFirst();
    const QList<int> given =
        sequences ? firstKeys(answer.value<QDBusArgument>()) : qdbus_cast<QList<int>>(answer);
    qCDebug(lcKGlobalAccel) << "asked for" << Qt::hex << key << "given" << given;
    if (!given.contains(key)) {
        const HotkeyResult result = refusal(key, combination);
        release();
        return result;
    }
    return HotkeyResult::registered(backendName());
}

void KGlobalAccelHotkey::onServiceRegistered()
{
    if (!m_registered)
        return;
    // kglobalaccel started again (it ended, or the session started it anew): it knows the
    // action from its settings, but not that a program is there for it, and its signals come
    // from a new sender.
    qCInfo(lcKGlobalAccel) << "kglobalaccel started again; registering again";
    stopListening();
    const QString combination =
        hotkeyDisplayText(m_combination.virtualKey, m_combination.modifiers);
    HotkeyResult result = take(m_key, combination);
    if (result.ok())
        return;
    m_registered = false;
    m_key = 0;
    result.retriedAfter = HotkeyRetry::AfterServiceRestart;
    emit registrationChanged(result);
}

HotkeyResult KGlobalAccelHotkey::refusal(int key, const QString& combination) const
{
    // Who holds it, in the names System Settings shows.
    QDBusMessage reply = call(QStringLiteral("getGlobalShortcutsByKey"), {key});
    if (unknownMethod(reply)) {
        reply = call(QStringLiteral("globalShortcutsByKey"),
                     {QVariant::fromValue(KeySequenceArgument{{key}}),
                      QVariant::fromValue(MatchTypeArgument{})});
    }
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            // The names only; the keys that follow are skipped with the rest of the entry.
            QString action, actionFriendly, component, componentFriendly;
            arg.beginStructure();
            arg >> action >> actionFriendly >> component >> componentFriendly;
            arg.endStructure();
            if (component == m_component)
                continue;
            HotkeyResult taken = HotkeyResult::refused(HotkeyOutcome::Taken, backendName(),
                                                       HotkeyReason::HeldByKdeAction, combination);
            taken.holder = componentFriendly.isEmpty() ? component : componentFriendly;
            taken.holderAction = actionFriendly.isEmpty() ? action : actionFriendly;
            return taken;
        }
        arg.endArray();
    }
    return HotkeyResult::refused(HotkeyOutcome::Failed, backendName(),
                                 HotkeyReason::KGlobalAccelNotAssigned, combination);
}

void KGlobalAccelHotkey::unregisterHotkey()
{
    if (!m_registered)
        return;
    release();
}

void KGlobalAccelHotkey::release()
{
    stopListening();
    m_registered = false;
    m_key = 0;
    // Removing the action frees its key for other programs and takes it out of the desktop's
    // shortcut settings; only setting it inactive would keep the key reserved for Vernoa.
    const QDBusMessage reply = call(QStringLiteral("unregister"), {m_component, actionName()});
    if (reply.type() != QDBusMessage::ReplyMessage)
        qCWarning(lcKGlobalAccel) << "unregister:" << reply.errorMessage();
}

bool KGlobalAccelHotkey::listen()
{
    if (m_listening)
        return true;
    m_listening = true;
    m_keyDown = false;
    bool ok =
        m_bus.connect(kService, m_componentPath, kComponentInterface, kPressed, this, kPressedSlot);
    ok = m_bus.connect(kService, m_componentPath, kComponentInterface, kReleased, this,
                       kReleasedSlot) &&
         ok;
    ok = m_bus.connect(kService, kPath, kInterface, kChanged, this, kChangedSlot) && ok;
    ok = m_bus.connect(kService, kPath, kInterface, kChangedBefore590, this, kChangedSlot) && ok;
    if (!ok)
        qCWarning(lcKGlobalAccel) << "could not listen to kglobalaccel's signals";
    return ok;
}

void KGlobalAccelHotkey::stopListening()
{
    if (!m_listening)
        return;
    m_listening = false;
    m_bus.disconnect(kService, m_componentPath, kComponentInterface, kPressed, this, kPressedSlot);
    m_bus.disconnect(kService, m_componentPath, kComponentInterface, kReleased, this,
                     kReleasedSlot);
    m_bus.disconnect(kService, kPath, kInterface, kChanged, this, kChangedSlot);
    m_bus.disconnect(kService, kPath, kInterface, kChangedBefore590, this, kChangedSlot);
}

void KGlobalAccelHotkey::onPressed(const QString& component, const QString& action,
                                   qlonglong timestamp)
{
    if (!m_registered || component != m_component || action != actionName())
        return;
    // A time of 0 is no time (Wayland): a press then always counts.
    const qlonglong since = timestamp - m_lastPress;
    const bool repeat = m_keyDown && timestamp > 0 && since >= 0 && since < kRepeatWindowMs;
    m_keyDown = true;
    m_lastPress = timestamp;
    if (repeat)
        return;
    qCDebug(lcKGlobalAccel) << "pressed at" << timestamp;
    emit activated();
}

void KGlobalAccelHotkey::onReleased(const QString& component, const QString& action,
                                    qlonglong timestamp)
{
    Q_UNUSED(timestamp)
    if (component == m_component && action == actionName())
        m_keyDown = false;
}

void KGlobalAccelHotkey::onShortcutsChanged(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    if (!m_registered || args.size() != 2)
        return;
    const QStringList id = args[0].toStringList();
    if (id.size() < 2 || id[0] != m_component || id[1] != actionName())
        return;
    QList<int> keys;
    if (message.member() == kChanged) {
        keys = firstKeys(args[1].value<QDBusArgument>());
    } else {
        keys = qdbus_cast<QList<int>>(args[1]);
        keys.removeAll(0);
    }
    keysChanged(keys);
}

void KGlobalAccelHotkey::keysChanged(const QList<int>& keys)
{
    qCDebug(lcKGlobalAccel) << "keys changed in the desktop's settings:" << keys;
    if (keys.contains(m_key))
        return; // still the combination of the field
    for (int key : keys) {
        if (const auto c = combinationOfShortcutKey(key)) {
            m_key = key;
            m_combination = *c;
            emit combinationChanged(c->virtualKey, c->modifiers);
            return;
        }
    }
    const QString was = hotkeyDisplayText(m_combination.virtualKey, m_combination.modifiers);
    release();
    if (keys.isEmpty()) {
        emit registrationChanged(HotkeyResult::refused(HotkeyOutcome::Failed, backendName(),
                                                       HotkeyReason::AssignmentRemoved, was));
        return;
    }
    emit registrationChanged(keys.constFirst() > 0
                                 ? HotkeyResult::refused(HotkeyOutcome::Failed, backendName(),
                                                         HotkeyReason::ChangedToUnnamedKey,
                                                         keyText(keys.constFirst()))
                                 : HotkeyResult::refused(HotkeyOutcome::Failed, backendName(),
                                                         HotkeyReason::ChangedToKeySequence));
}

} // namespace vernoa
