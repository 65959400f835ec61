// The X11 hotkey live: a real X server (Xvfb), the hotkey held by a separate program on Qt's
// xcb platform (hotkey_probe), key presses through XTEST (xdotool), and a second X client of
// the test's own that holds the focus, grabs keys first or changes the keyboard map.
#include "hotkey/HotkeyPrinters.h"
#include "support/LiveTools.h"

#include <QThread>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vernoa;
using namespace vernoa::test;

namespace {

constexpr std::uint16_t kControlMask = 0x04;
constexpr std::uint16_t kLockMask = 0x02;

struct Activity
{
    int activations = 0; // "activated" lines: what the program would act on
    int presses = 0;     // key presses that reached the program at all
};

class X11HotkeyLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (findTool(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
        if (findTool(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed (package xdotool)";
        ASSERT_TRUE(m_xvfb.start()) << m_xvfb.error().toStdString();
        m_env = m_xvfb.clientEnvironment();

        m_x = xcb_connect(m_xvfb.display().toLatin1().constData(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(m_x), 0);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_x);
    }

    void TearDown() override
    {
        m_probe.reset();
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        if (m_x)
            xcb_disconnect(m_x);
    }

    // Starts the program that holds the hotkey; returns its "ready" line.
    QString startProbe(const QProcessEnvironment& env)
    {
        m_probe = std::make_unique<LineProcess>();
        if (!m_probe->start(QStringLiteral(VERNOA_HOTKEY_PROBE), {}, env))
            return QStringLiteral("probe did not start");
        const QString line = m_probe->waitForLine(QStringLiteral("ready "));
        if (line.isEmpty())
            return QStringLiteral("probe not ready: ") + m_probe->errorOutput();
        return line;
    }
    bool startProbe()
    {
        const QString ready = startProbe(m_env);
        EXPECT_EQ(ready, QStringLiteral("ready x11 X11"));
        return ready == QStringLiteral("ready x11 X11");
    }

    // "registered", "taken …", "reserved …": the outcome and the reason.
    QString registerHotkey(int vk, int modifiers)
    {
        m_probe->send(QStringLiteral("register %1 %2").arg(vk).arg(modifiers));
        const QString line = m_probe->waitForLine(QStringLiteral("result "));
        if (line.isEmpty())
            return QStringLiteral("no answer: ") + m_probe->errorOutput();
        return line.mid(7).trimmed();
    }

    // What reached the program since the last call: everything sent to the X server before it
    // (xdotool waits for the server) is handled by the program when the answer comes.
    Activity activity()
    {
        const QString id = QString::number(++m_syncs);
        m_probe->send(QStringLiteral("sync ") + id);
        const QString line =
            m_probe->waitForLine(QStringLiteral("synced ") + id + QLatin1Char(' '));
        Activity a;
        EXPECT_FALSE(line.isEmpty()) << m_probe->errorOutput().toStdString();
        a.presses = line.section(QStringLiteral("presses="), 1).toInt();
        for (const QString& skipped : m_probe->takeSkipped()) {
            if (skipped == QLatin1String("activated"))
                ++a.activations;
            else
                ADD_FAILURE() << "unexpected: " << skipped.toStdString();
        }
        return a;
    }

    void xdotool(const QStringList& arguments)
    {
        const ToolRun run = runTool(findTool(QStringLiteral("xdotool")), arguments, m_env);
        ASSERT_TRUE(run.ok()) << run.output.toStdString() << run.errors.toStdString();
    }
    void press(const QString& keys) { xdotool({QStringLiteral("key"), keys}); }

    xcb_keycode_t keycodeOf(xcb_keysym_t sym)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    // A grab by the test's own client; the X error code, 0 when it got the grab.
    int grabFromOtherClient(xcb_keysym_t sym, std::uint16_t modifiers)
    {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            m_x, 1, m_root, modifiers, keycodeOf(sym), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* e = xcb_request_check(m_x, cookie);
        const int code = e ? e->error_code : 0;
        std::free(e);
        return code;
    }

    // Waits until the server has handled everything the test's client sent.
    void roundTrip()
    {
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
    }

    std::uint16_t pointerState()
    {
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(m_x, xcb_query_pointer(m_x, m_root), nullptr);
        const std::uint16_t mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask;
    }

    // A window of the test's client that has the keyboard focus and listens to key presses.
    xcb_window_t focusedWindow()
    {
        const xcb_window_t w = xcb_generate_id(m_x);
        const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, w, m_root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &events);
        xcb_map_window(m_x, w);
        roundTrip();
        xcb_set_input_focus(m_x, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
        roundTrip();
        return w;
    }

    // Presses of `keycode` delivered to the test's own windows so far.
    int pressesDeliveredToUs(xcb_keycode_t keycode)
    {
        roundTrip();
        int count = 0;
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_x)) {
            if ((e->response_type & 0x7f) == XCB_KEY_PRESS &&
                reinterpret_cast<xcb_key_press_event_t*>(e)->detail == keycode)
                ++count;
            std::free(e);
        }
        return count;
    }

    XvfbServer m_xvfb{QStringLiteral("800x600x24")};
    QProcessEnvironment m_env;
    std::unique_ptr<LineProcess> m_probe;
    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
    int m_syncs = 0;
};

TEST_F(X11HotkeyLive, CtrlF12FiresOnceWhileAnotherProgramHasTheFocus)
{
    ASSERT_TRUE(startProbe());
    const xcb_window_t other = focusedWindow();
    ASSERT_EQ(registerHotkey(123, 2), QStringLiteral("registered"));

    press(QStringLiteral("ctrl+F12"));
    const Activity a = activity();
    EXPECT_EQ(a.activations, 1);
    EXPECT_EQ(a.presses, 1);
    // The focused program kept the focus and never saw the hotkey.
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->focus, other);
    std::free(focus);
    EXPECT_EQ(pressesDeliveredToUs(keycodeOf(XK_F12)), 0);

    // Other combinations of the same key are not the hotkey, and go where they belong.
    press(QStringLiteral("F12"));
    press(QStringLiteral("ctrl+shift+F12"));
    press(QStringLiteral("alt+F12"));
    EXPECT_EQ(activity().activations, 0);
    EXPECT_EQ(pressesDeliveredToUs(keycodeOf(XK_F12)), 3);
}

struct LockCase
{
    const char* what;
    QStringList toggles;
    std::uint16_t lockState; // the bits the X server must report as on
};

class X11HotkeyLocks : public X11HotkeyLive, public ::testing::WithParamInterface<LockCase>
{
};

TEST_P(X11HotkeyLocks, FiresWhateverLocksAreOn)
{
    ASSERT_TRUE(startProbe());
    ASSERT_EQ(registerHotkey(123, 2), QStringLiteral("registered"));
    for (const QString& key : GetParam().toggles)
        press(key);
    ASSERT_EQ(pointerState() & GetParam().lockState, GetParam().lockState)
        << "the locks did not go on";

    press(QStringLiteral("ctrl+F12"));
    EXPECT_EQ(activity().activations, 1) << GetParam().what;
}

// Num Lock is Mod2 (0x10) on the server's default map.
INSTANTIATE_TEST_SUITE_P(
    LockStates, X11HotkeyLocks,
    ::testing::Values(LockCase{"no lock", {}, 0},
                      LockCase{"Num Lock", {QStringLiteral("Num_Lock")}, 0x10},
                      LockCase{"Caps Lock", {QStringLiteral("Caps_Lock")}, kLockMask},
                      LockCase{"Num Lock and Caps Lock",
                               {QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")},
                               0x10 | kLockMask}),
    [](const ::testing::TestParamInfo<LockCase>& info) {
        return "locks" + std::to_string(info.index);
    });

TEST_F(X11HotkeyLive, AHeldKeyRepeatsButCountsOnce)
{
    ASSERT_TRUE(startProbe());
    ASSERT_EQ(registerHotkey(123, 2), QStringLiteral("registered"));
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("keydown"),
             QStringLiteral("F12")});
    // Wait for the server's auto-repeat to send the key again (a condition, not a time).
    Activity total;
    for (int round = 0; round < 400 && total.presses < 3; ++round) {
        const Activity a = activity();
        total.presses += a.presses;
        total.activations += a.activations;
        if (total.presses < 3)
            QThread::msleep(25);
    }
    xdotool({QStringLiteral("keyup"), QStringLiteral("F12"), QStringLiteral("keyup"),
             QStringLiteral("ctrl")});
    total.activations += activity().activations;

    ASSERT_GE(total.presses, 3) << "the server did not repeat the held key";
    EXPECT_EQ(total.activations, 1);

    press(QStringLiteral("ctrl+F12")); // the next real press counts again
    EXPECT_EQ(activity().activations, 1);
}

TEST_F(X11HotkeyLive, ACombinationAnotherProgramHoldsIsReportedAsTaken)
{
    ASSERT_TRUE(startProbe());
    ASSERT_EQ(grabFromOtherClient(XK_F12, kControlMask), 0);

    const QString answer = registerHotkey(123, 2);
    EXPECT_TRUE(answer.startsWith(QStringLiteral("taken "))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("Ctrl+F12"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("ほかのプログラム"))) << answer.toStdString();

    // Once the other program lets go, the same combination works.
    xcb_ungrab_key(m_x, keycodeOf(XK_F12), m_root, kControlMask);
    roundTrip();
    EXPECT_EQ(registerHotkey(123, 2), QStringLiteral("registered"));
    press(QStringLiteral("ctrl+F12"));
    EXPECT_EQ(activity().activations, 1);
}

TEST_F(X11HotkeyLive, APartlyTakenCombinationIsGivenBackWhole)
{
    ASSERT_TRUE(startProbe());
    // The other program holds only Ctrl+F12 with Num Lock on.
    ASSERT_EQ(grabFromOtherClient(XK_F12, kControlMask | 0x10), 0);
    EXPECT_TRUE(registerHotkey(123, 2).startsWith(QStringLiteral("taken ")));
    // Nothing of the failed attempt stays grabbed: the plain state is free for others.
    EXPECT_EQ(grabFromOtherClient(XK_F12, kControlMask), 0);
    EXPECT_EQ(grabFromOtherClient(XK_F12, kControlMask | kLockMask), 0);
}

struct ReservedCase
{
    int vk;
    int modifiers;
    const char* keys; // xdotool's name of the combination, when it must still work
    bool reserved;
};

class X11HotkeyReserved : public X11HotkeyLive, public ::testing::WithParamInterface<ReservedCase>
{
};

TEST_P(X11HotkeyReserved, TheServersOwnCombinationsAreRefused)
{
    ASSERT_TRUE(startProbe());
    const QString answer = registerHotkey(GetParam().vk, GetParam().modifiers);
    if (GetParam().reserved) {
        EXPECT_TRUE(answer.startsWith(QStringLiteral("reserved "))) << answer.toStdString();
        return;
    }
    ASSERT_EQ(answer, QStringLiteral("registered"));
    press(QString::fromLatin1(GetParam().keys));
    EXPECT_EQ(activity().activations, 1);
}

// MOD values: Alt 1, Ctrl 2, Shift 4.
INSTANTIATE_TEST_SUITE_P(
    Combinations, X11HotkeyReserved,
    ::testing::Values(ReservedCase{112, 3, "ctrl+alt+F1", true},
                      ReservedCase{123, 3, "ctrl+alt+F12", true},
                      // The keypad's + changes the video mode with Ctrl+Alt on the default map.
                      ReservedCase{107, 3, "ctrl+alt+KP_Add", true},
                      ReservedCase{112, 7, "ctrl+alt+shift+F1", false},
                      ReservedCase{65, 3, "ctrl+alt+a", false},
                      ReservedCase{112, 2, "ctrl+F1", false}),
    [](const ::testing::TestParamInfo<ReservedCase>& info) {
        return "row" + std::to_string(info.index);
    });

TEST_F(X11HotkeyLive, UnregisteringGivesTheKeyBack)
{
    ASSERT_TRUE(startProbe());
    focusedWindow();
    ASSERT_EQ(registerHotkey(123, 2), QStringLiteral("registered"));
    m_probe->send(QStringLiteral("unregister"));
    ASSERT_FALSE(m_probe->waitForLine(QStringLiteral("unregistered")).isEmpty());

    press(QStringLiteral("ctrl+F12"));
    EXPECT_EQ(activity().activations, 0);
    EXPECT_EQ(pressesDeliveredToUs(keycodeOf(XK_F12)), 1); // the focused program gets it again
    EXPECT_EQ(grabFromOtherClient(XK_F12, kControlMask), 0);
}

TEST_F(X11HotkeyLive, AChangedKeyboardMapIsFollowed)
{
    ASSERT_TRUE(startProbe());
    ASSERT_EQ(registerHotkey(123, 2), QStringLiteral("registered"));

    // Swap F12 and Pause between their keys, as xmodmap would.
    const xcb_setup_t* setup = xcb_get_setup(m_x);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        m_x, xcb_get_keyboard_mapping(m_x, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    ASSERT_NE(map, nullptr);
    const int per = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const xcb_keycode_t oldF12 = keycodeOf(XK_F12);
    const xcb_keycode_t oldPause = keycodeOf(XK_Pause);
    ASSERT_NE(oldF12, 0);
    ASSERT_NE(oldPause, 0);
    std::vector<xcb_keysym_t> rowF12(syms + (oldF12 - setup->min_keycode) * per,
                                     syms + (oldF12 - setup->min_keycode + 1) * per);
    std::vector<xcb_keysym_t> rowPause(syms + (oldPause - setup->min_keycode) * per,
                                       syms + (oldPause - setup->min_keycode + 1) * per);
    std::free(map);
    xcb_change_keyboard_mapping(m_x, 1, oldF12, static_cast<std::uint8_t>(per), rowPause.data());
    xcb_change_keyboard_mapping(m_x, 1, oldPause, static_cast<std::uint8_t>(per), rowF12.data());
    roundTrip();
    EXPECT_EQ(activity().activations, 0); // the program has seen the change

    press(QStringLiteral("ctrl+F12")); // now on the other key
    EXPECT_EQ(activity().activations, 1);
    press(QStringLiteral("ctrl+Pause")); // on the key F12 used to be
    EXPECT_EQ(activity().activations, 0);
    // The old key was let go.
    xcb_key_symbols_free(m_symbols);
    m_symbols = xcb_key_symbols_alloc(m_x);
    EXPECT_EQ(grabFromOtherClient(XK_Pause, kControlMask), 0);
    EXPECT_NE(grabFromOtherClient(XK_F12, kControlMask), 0);
}

TEST_F(X11HotkeyLive, TheLayoutNamesTheKeyBehindAnEvent)
{
    ASSERT_TRUE(startProbe());
    struct Row
    {
        xcb_keysym_t sym;
        int vk;
    };
    for (const Row& row : {Row{XK_1, 49}, Row{XK_a, 65}, Row{XK_F12, 123}, Row{XK_KP_Enter, 108},
                           Row{XK_Return, 13}, Row{XK_semicolon, 186}}) {
        const xcb_keycode_t code = keycodeOf(row.sym);
        ASSERT_NE(code, 0) << row.sym;
        m_probe->send(QStringLiteral("native %1").arg(code));
        const QString line = m_probe->waitForLine(QStringLiteral("native "));
        ASSERT_FALSE(line.isEmpty());
        EXPECT_EQ(line, QStringLiteral("native %1").arg(row.vk))
            << "keysym 0x" << std::hex << row.sym;
    }
}

TEST_F(X11HotkeyLive, UnderWaylandTheX11GrabIsNeverOffered)
{
    // The xcb platform on a Wayland session is XWayland: a grab there would only fire while an
    // X11 window has the focus. Without a portal on the bus, the user is told there is none.
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-vernoa-test"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    EXPECT_EQ(startProbe(env), QStringLiteral("ready none なし"));
    const QString answer = registerHotkey(123, 2);
    EXPECT_TRUE(answer.startsWith(QStringLiteral("unsupported "))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("Wayland"))) << answer.toStdString();
    // … and nothing was grabbed behind the user's back.
    EXPECT_EQ(grabFromOtherClient(XK_F12, kControlMask), 0);
}

} // namespace
