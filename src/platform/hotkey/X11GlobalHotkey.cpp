#include "X11GlobalHotkey.h"

#include "KeysymTable.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace vernoa {

Q_LOGGING_CATEGORY(lcX11Hotkey, "vernoa.platform.hotkey.x11", QtWarningMsg)

namespace {

// The columns of a keyboard map worth looking at: Ctrl+Alt actions sit beyond the first four
// (XKB puts a key's third and later levels there).
constexpr int kMaxKeysymColumns = 64;
// XKB event kinds (the byte after the response type).
constexpr std::uint8_t kXkbNewKeyboardNotify = 0;
constexpr std::uint8_t kXkbMapNotify = 1;

xcb_window_t defaultRoot(xcb_connection_t* c)
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // The screen named in DISPLAY (":0.1" is screen 1), as Qt opened it.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screen; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.data->root;
}

std::uint8_t xkbEventBase(xcb_connection_t* c)
{
    static const char kName[] = "XKEYBOARD";
    const xcb_query_extension_cookie_t cookie =
        xcb_query_extension(c, static_cast<std::uint16_t>(std::strlen(kName)), kName);
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(c, cookie, nullptr);
    std::uint8_t base = 0;
    if (reply && reply->present)
        base = reply->first_event;
    std::free(reply);
    return base;
}

} // namespace

X11GlobalHotkey::X11GlobalHotkey(QObject* parent) : GlobalHotkey(parent)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();
    m_root = defaultRoot(m_connection);
    m_xkbEventBase = xkbEventBase(m_connection);
}

X11GlobalHotkey::~X11GlobalHotkey()
{
    unregisterHotkey();
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

QString X11GlobalHotkey::backendName() const
{
    return QStringLiteral("X11");
}

bool X11GlobalHotkey::isSupported() const
{
    return m_connection != nullptr;
}

HotkeyResult X11GlobalHotkey::unsupported() const
{
    return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(),
                                 HotkeyReason::NoXServer);
}

void X11GlobalHotkey::loadKeyboard() const
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    m_symbols = xcb_key_symbols_alloc(m_connection);

    std::array<std::vector<std::uint32_t>, 8> keysyms;
    const xcb_get_modifier_mapping_cookie_t cookie = xcb_get_modifier_mapping(m_connection);
    if (xcb_get_modifier_mapping_reply_t* reply =
            xcb_get_modifier_mapping_reply(m_connection, cookie, nullptr)) {
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int mod = 0; mod < 8; ++mod) {
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t kc = keycodes[mod * perModifier + k];
                if (!kc)
                    continue;
                for (int col = 0; col < 4; ++col) {
                    if (const xcb_keysym_t sym = xcb_key_symbols_get_keysym(m_symbols, kc, col))
                        keysyms[static_cast<std::size_t>(mod)].push_back(sym);
                }
            }
        }
        std::free(reply);
    }
    m_masks = modifierMasksFrom(keysyms);
    qCDebug(lcX11Hotkey) << "modifier masks: alt" << m_masks.alt << "num lock" << m_masks.numLock
                         << "scroll lock" << m_masks.scrollLock;
}

HotkeyResult X11GlobalHotkey::plan(int virtualKey, HotkeyModifiers modifiers, Grab& grab) const
{
    const QString combination = hotkeyDisplayText(virtualKey, modifiers);
    const std::vector<std::uint32_t> keysyms = keysymsForVirtualKey(virtualKey);
    if (keysyms.empty()) {
        return HotkeyResult::refused(HotkeyOutcome::NoSuchKey, backendName(),
                                     HotkeyReason::NoX11Key, combination);
    }
    grab = Grab{};
    for (std::uint32_t sym : keysyms) {
        xcb_keycode_t* found = xcb_key_symbols_get_keycode(m_symbols, sym);
        for (xcb_keycode_t* p = found; p && *p != XCB_NO_SYMBOL; ++p) {
            if (std::find(grab.keycodes.begin(), grab.keycodes.end(), *p) == grab.keycodes.end())
                grab.keycodes.push_back(*p);
        }
        std::free(found);
    }
    if (grab.keycodes.empty()) {
        return HotkeyResult::refused(HotkeyOutcome::NoSuchKey, backendName(),
                                     HotkeyReason::KeyNotOnKeyboard, combination);
    }
    // WORKAROUND(X11): keys whose Ctrl+Alt level is an action of the server itself (besides
    // F1…F12, the keypad's + and - change the video mode on the default keyboard map): the grab
    // succeeds, but the server consumes the press and the hotkey would never fire.
    if (modifiers == (HotkeyModifier::Control | HotkeyModifier::Alt)) {
        for (xcb_keycode_t kc : grab.keycodes) {
            for (int col = 0; col < kMaxKeysymColumns; ++col) {
                if (isServerActionKeysym(xcb_key_symbols_get_keysym(m_symbols, kc, col))) {
                    return reservedCombination(backendName(), virtualKey, modifiers);
                }
            }
        }
    }
    grab.modifiers = xModifiers(modifiers, m_masks);
    grab.locks = lockVariants(m_masks);
    grab.lockBits = lockBits(m_masks);
    return HotkeyResult::registered(backendName());
}

HotkeyResult X11GlobalHotkey::take(int virtualKey, HotkeyModifiers modifiers, const Grab& grab)
{
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t kc : grab.keycodes) {
        for (std::uint16_t lock : grab.locks) {
            cookies.push_back(xcb_grab_key_checked(
                m_connection, 1, m_root, static_cast<std::uint16_t>(grab.modifiers | lock), kc,
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    // WORKAROUND(Qt xcb): checked requests, so the errors come back here; unchecked, Qt's
    // event reader takes BadAccess and only logs it, and a taken combination looks registered.
    std::uint8_t error = 0;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* e = xcb_request_check(m_connection, cookie)) {
            if (!error)
                error = e->error_code;
            std::free(e);
        }
    }
    if (!error) {
        xcb_flush(m_connection);
        return HotkeyResult::registered(backendName());
    }
    // Give back the states that were taken: a half grab would fire only with some locks on.
    release(grab);
    const QString combination = hotkeyDisplayText(virtualKey, modifiers);
    qCInfo(lcX11Hotkey) << "grab of" << combination << "refused, X error" << error;
    if (error == XCB_ACCESS) {
        return HotkeyResult::refused(HotkeyOutcome::Taken, backendName(),
                                     HotkeyReason::HeldByAnotherProgram, combination);
    }
    return HotkeyResult::refused(HotkeyOutcome::Failed, backendName(),
                                 HotkeyReason::ServerRefusedGrab, combination,
                                 QString::number(error));
}

void X11GlobalHotkey::release(const Grab& grab)
{
    for (xcb_keycode_t kc : grab.keycodes) {
        for (std::uint16_t lock : grab.locks)
            xcb_ungrab_key(m_connection, kc, m_root,
                           static_cast<std::uint16_t>(grab.modifiers | lock));
    }
    // A round trip: once this returns the server has let go, so a program that tries the
    // combination next (or the user, told it is free) finds it free.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

HotkeyResult X11GlobalHotkey::registerHotkey(int virtualKey, HotkeyModifiers modifiers)
{
    // Whatever was registered goes first: a refused request leaves nothing registered.
    unregisterHotkey();
    if (const auto refusal = refusalBeforeRegistering(virtualKey, modifiers))
        return *refusal;
    loadKeyboard();
    Grab grab;
    HotkeyResult result = plan(virtualKey, modifiers, grab);
    if (!result.ok())
        return result;
    result = take(virtualKey, modifiers, grab);
    if (!result.ok())
        return result;

    m_virtualKey = virtualKey;
    m_modifiers = modifiers;
    m_grab = grab;
    m_registered = true;
    m_repeat.reset();
    if (!m_listening) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_listening = true;
    }
    qCDebug(lcX11Hotkey) << "grabbed" << hotkeyDisplayText(virtualKey, modifiers) << "keycodes"
                         << m_grab.keycodes << "modifiers" << m_grab.modifiers;
    return result;
}

void X11GlobalHotkey::unregisterHotkey()
{
    if (!m_registered)
        return;
    release(m_grab);
    m_registered = false;
    m_grab = Grab{};
    stopListening();
}

void X11GlobalHotkey::stopListening()
{
    if (m_listening) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        m_listening = false;
    }
    m_repeat.reset();
}

std::optional<int> X11GlobalHotkey::virtualKeyOfNativeKey(quint32 nativeScanCode,
                                                          quint32 nativeVirtualKey) const
{
    if (!m_connection)
        return std::nullopt;
    if (!m_symbols)
        loadKeyboard();
    // The key's own unshifted symbol, whatever the shift state of the press made of it.
    if (nativeScanCode > 0 && nativeScanCode < 256) {
        const xcb_keysym_t sym =
            xcb_key_symbols_get_keysym(m_symbols, static_cast<xcb_keycode_t>(nativeScanCode), 0);
        if (const auto vk = virtualKeyForKeysym(sym))
            return vk;
    }
    return virtualKeyForKeysym(nativeVirtualKey);
}

bool X11GlobalHotkey::isGrabbedKeycode(xcb_keycode_t keycode) const
{
    return std::find(m_grab.keycodes.begin(), m_grab.keycodes.end(), keycode) !=
           m_grab.keycodes.end();
}

bool X11GlobalHotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_registered || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const std::uint8_t kind = event->response_type & 0x7f;
    switch (kind) {
    case XCB_KEY_PRESS: {
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        // The grab brings only the exact combination; this also sees presses meant for
        // Vernoa's own window, so compare the modifiers (all eight, less the locks).
        const auto state = static_cast<std::uint16_t>(key->state & 0xff & ~m_grab.lockBits);
        if (!isGrabbedKeycode(key->detail) || state != m_grab.modifiers)
            return false;
        if (m_repeat.press(key->detail, key->time)) {
            qCDebug(lcX11Hotkey) << "pressed, keycode" << key->detail << "state" << key->state;
            // Not from inside Qt's event handling: the receiver may open a dialog.
            QMetaObject::invokeMethod(this, &GlobalHotkey::activated, Qt::QueuedConnection);
        }
        return true;
    }
    case XCB_KEY_RELEASE: {
        auto* key = reinterpret_cast<xcb_key_release_event_t*>(event);
        if (!isGrabbedKeycode(key->detail))
            return false;
        return m_repeat.release(key->detail, key->time);
    }
    case XCB_MAPPING_NOTIFY: {
        auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
        if (mapping->request != XCB_MAPPING_POINTER)
            scheduleRegrab();
        return false;
    }
    default:
        // Qt listens to XKB; a client that does gets the keymap changes as XKB events.
        if (m_xkbEventBase && kind == m_xkbEventBase) {
            const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
            if (xkbType == kXkbNewKeyboardNotify || xkbType == kXkbMapNotify)
                scheduleRegrab();
        }
        return false;
    }
}

void X11GlobalHotkey::scheduleRegrab()
{
    // A change of the keyboard map arrives as a burst of events: look once, after them.
    if (m_regrabQueued)
        return;
    m_regrabQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_regrabQueued = false;
            regrab();
        },
        Qt::QueuedConnection);
}

void X11GlobalHotkey::regrab()
{
    if (!m_registered)
        return;
    loadKeyboard();
    Grab fresh;
    HotkeyResult result = plan(m_virtualKey, m_modifiers, fresh);
    if (result.ok() && fresh == m_grab)
        return;
    release(m_grab);
    if (result.ok())
        result = take(m_virtualKey, m_modifiers, fresh);
    if (!result.ok()) {
        qCWarning(lcX11Hotkey) << "keyboard map changed, hotkey lost:" << int(result.code)
                               << int(result.reason) << result.systemText;
        m_registered = false;
        m_grab = Grab{};
        stopListening();
        result.retriedAfter = HotkeyRetry::AfterKeyboardChange;
        emit registrationChanged(result);
        return;
    }
    qCDebug(lcX11Hotkey) << "keyboard map changed, grabbed again: keycodes" << fresh.keycodes;
    m_grab = fresh;
    m_repeat.reset();
}

} // namespace vernoa
