// The hotkey's window procedure and registration, on a message-only window (no display needed).
// WM_HOTKEY is sent to the window directly here; Win32HotkeyLiveTest presses real keys.
#include "platform/windows/Win32Hotkey.h"
#include "WineTestWindow.h"
#include "platform/windows/Win32Text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vernoa::Win32Hotkey;
using vernoa::Win32HotkeyOutcome;
using vernoa::test::TestWindow;

LONG_PTR procedureOf(HWND window)
{
    return GetWindowLongPtrW(window, GWLP_WNDPROC);
}

LONG_PTR ownProcedure()
{
    return reinterpret_cast<LONG_PTR>(TestWindow::ownProcedure());
}

void sendHotkey(HWND window, int id)
{
    SendMessageW(window, WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(MOD_CONTROL, VK_F12));
}

// The loop reads m's bit 0 as Ctrl, bit 1 as Alt and bit 2 as Shift, so m = 3 means Ctrl and Alt
// and must map to expected[3], MOD_CONTROL | MOD_ALT.
TEST(Win32HotkeyModifiers, FollowTheThreeBoxes)
{
    // m = Ctrl + 2 × Alt + 4 × Shift, and the flags RegisterHotKey gets for it.
    const unsigned expected[8] = {0,
                                  MOD_CONTROL,
                                  MOD_ALT,
                                  MOD_CONTROL | MOD_ALT,
                                  MOD_SHIFT,
                                  MOD_SHIFT | MOD_CONTROL,
                                  MOD_SHIFT | MOD_ALT,
                                  MOD_SHIFT | MOD_CONTROL | MOD_ALT};
    // The same flags as plain numbers, with MOD_ALT 1, MOD_CONTROL 2 and MOD_SHIFT 4: m = 5 is
    // Ctrl and Shift, so 2 + 4 = 6, and m = 2 is Alt alone, so 1.
    const unsigned values[8] = {0, 2, 1, 3, 4, 6, 5, 7};
    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE("m = " + std::to_string(m));
        // m & 2 and m & 4 give 2 or 4 rather than 1; they reach the bool-like parameters as "set"
        // only because they are nonzero.
        const unsigned flags = vernoa::win32HotkeyModifiers(m & 1, m & 2, m & 4);
        EXPECT_EQ(flags, expected[m]);
        EXPECT_EQ(flags, values[m]);
    }
}

// The text always names the modifiers in the order Ctrl, Alt, Shift, whatever the key, and gives
// the bare key name when no box is ticked.
TEST(Win32HotkeyModifiers, NameTheCombinationInTheWindowsWords)
{
    struct Row
    {
        int key;
        bool ctrl, alt, shift;
        const char* text;
    };
    // Enter and the numpad keys have names of their own ("Enter", "テンキー5") rather than a
    // character, unlike a letter key such as 'W'.
    const std::vector<Row> rows = {
        {VK_F12, true, false, false, "Ctrl+F12"},
        {'W', true, true, true, "Ctrl+Alt+Shift+W"},
        {VK_RETURN, false, true, false, "Alt+Enter"},
        {VK_NUMPAD5, false, false, true, "Shift+テンキー5"},
        {VK_F5, false, false, false, "F5"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(vernoa::hotkeyCombinationText(r.key, r.ctrl, r.alt, r.shift), r.text);
}

TEST(Win32Hotkey, CatchesItsHotkeyAndPassesEveryMessageOn)
{
    // A message-only window gets messages but is never shown, so this runs without a display.
    TestWindow window(TestWindow::Kind::MessageOnly);
    int presses = 0;
    // The handler only counts, so each check below can tell exactly how many times it ran.
    Win32Hotkey hotkey([&] { ++presses; });

    const auto result = hotkey.install(window.handle(), VK_F12, true, false, false);
    ASSERT_TRUE(result.ok()) << result.systemText;
    EXPECT_TRUE(hotkey.isInstalled());
    // The id is the window handle's value.
    EXPECT_EQ(hotkey.id(), static_cast<int>(reinterpret_cast<INT_PTR>(window.handle())));
    EXPECT_EQ(hotkey.modifiers(), static_cast<unsigned>(MOD_CONTROL));
    // Installing puts the hotkey's own procedure in front of the window's, which is how WM_HOTKEY
    // gets caught.
    EXPECT_NE(procedureOf(window.handle()), ownProcedure());

    // SendMessageW runs the window procedure before it returns, so both counters are already
    // updated on the next line.
    sendHotkey(window.handle(), hotkey.id());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(window.hotkeysSeen, 1) << "WM_HOTKEY is passed on too";

    // Another hotkey of the same window is not ours, but reaches the window.
    sendHotkey(window.handle(), hotkey.id() + 1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(window.hotkeysSeen, 2);

    // Messages other than WM_HOTKEY go through untouched, and the window's own answer comes back
    // to the sender.
    EXPECT_EQ(SendMessageW(window.handle(), WM_APP, 0, 0), TestWindow::kAppAnswer);
    EXPECT_EQ(window.appMessagesSeen, 1);

    // Removing puts the window's own procedure back, because nothing else was placed in front of
    // the hotkey's.
    hotkey.remove();
    EXPECT_FALSE(hotkey.isInstalled());
    EXPECT_EQ(procedureOf(window.handle()), ownProcedure());
    // With the hook gone the handler no longer runs, but the window still receives the message.
    sendHotkey(window.handle(), hotkey.id());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(window.hotkeysSeen, 3);
    hotkey.remove(); // nothing installed: nothing happens
    EXPECT_EQ(procedureOf(window.handle()), ownProcedure());
}

// Installing on the same window a second time only changes the combination; it does not put a
// second procedure in front of the first, which would run the handler twice per press.
TEST(Win32Hotkey, InstallingAgainHooksTheWindowOnce)
{
    TestWindow window(TestWindow::Kind::MessageOnly);
    int presses = 0;
    Win32Hotkey hotkey([&] { ++presses; });

    ASSERT_TRUE(hotkey.install(window.handle(), VK_F12, true, false, false).ok());
    const LONG_PTR hooked = procedureOf(window.handle());
    // This time the combination is Alt+Shift+F11, with no Ctrl.
    ASSERT_TRUE(hotkey.install(window.handle(), VK_F11, false, true, true).ok());
    EXPECT_EQ(procedureOf(window.handle()), hooked);
    EXPECT_EQ(hotkey.modifiers(), static_cast<unsigned>(MOD_ALT | MOD_SHIFT));

    // The id still comes from the same window handle, so the new registration answers to it.
    sendHotkey(window.handle(), hotkey.id());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(window.hotkeysSeen, 1);

    hotkey.remove();
    EXPECT_EQ(procedureOf(window.handle()), ownProcedure());
}

TEST(Win32Hotkey, ReportsACombinationTakenElsewhere)
{
    TestWindow first(TestWindow::Kind::MessageOnly);
    TestWindow second(TestWindow::Kind::MessageOnly);
    Win32Hotkey holder([] {});
    int presses = 0;
    Win32Hotkey latecomer([&] { ++presses; });

    // The holder takes Ctrl+Alt+W for the first window; the latecomer then asks for the same
    // combination from a different window.
    ASSERT_TRUE(holder.install(first.handle(), 'W', true, true, false).ok());
    const auto taken = latecomer.install(second.handle(), 'W', true, true, false);
    EXPECT_EQ(taken.outcome, Win32HotkeyOutcome::Taken);
    EXPECT_EQ(taken.errorCode, static_cast<unsigned long>(ERROR_HOTKEY_ALREADY_REGISTERED));
    // Windows' own words for it come along; the sentence the user reads is made on the Qt side.
    EXPECT_EQ(taken.systemText, vernoa::win32ErrorText(ERROR_HOTKEY_ALREADY_REGISTERED));
    // Nothing of the failed attempt stays behind.
    EXPECT_FALSE(latecomer.isInstalled());
    // The failed install also leaves the second window's procedure as it was.
    EXPECT_EQ(procedureOf(second.handle()), ownProcedure());

    // Another combination is free, and once the holder lets go, so is this one.
    EXPECT_TRUE(latecomer.install(second.handle(), 'W', true, false, false).ok());
    holder.remove();
    EXPECT_TRUE(latecomer.install(second.handle(), 'W', true, true, false).ok());
    sendHotkey(second.handle(), latecomer.id());
    EXPECT_EQ(presses, 1);
}

TEST(Win32Hotkey, RefusesWhatCannotBeAHotkey)
{
    TestWindow window(TestWindow::Kind::MessageOnly);
    // The handle is kept after the window is destroyed, so it is a value that no longer names a
    // window.
    TestWindow gone(TestWindow::Kind::MessageOnly);
    const HWND goneHandle = gone.handle();
    gone.destroy();

    struct Row
    {
        const char* what;
        void* window;
        int key;
        Win32HotkeyOutcome outcome;
        unsigned long errorCode;
    };
    // The two key-code rows report error code 0, as there is no system error to give; the window
    // rows carry ERROR_INVALID_WINDOW_HANDLE.
    const std::vector<Row> rows = {
        {"key code 0", window.handle(), 0, Win32HotkeyOutcome::NoSuchKey, 0},
        {"key code 255", window.handle(), 255, Win32HotkeyOutcome::NoSuchKey, 0},
        {"no window", nullptr, VK_F12, Win32HotkeyOutcome::NoWindow, ERROR_INVALID_WINDOW_HANDLE},
        {"a destroyed window", goneHandle, VK_F12, Win32HotkeyOutcome::NoWindow,
         ERROR_INVALID_WINDOW_HANDLE},
        // The desktop window belongs to another process.
        {"another process's window", GetDesktopWindow(), VK_F12, Win32HotkeyOutcome::NoWindow,
         ERROR_INVALID_WINDOW_HANDLE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Win32Hotkey hotkey([] {});
        const auto result = hotkey.install(r.window, r.key, true, false, false);
        EXPECT_EQ(result.outcome, r.outcome);
        EXPECT_EQ(result.errorCode, r.errorCode);
        EXPECT_FALSE(hotkey.isInstalled());
    }
    // None of the refused installs changed the valid window's procedure.
    EXPECT_EQ(procedureOf(window.handle()), ownProcedure());
}

// Someone else puts a procedure in front of ours; ours must then stay in the chain (taking it
// out would cut the later one off) and pass everything on.
LONG_PTR g_laterPrevious = 0;
// Counts the WM_APP messages that pass through laterProcedure, so the test can see it stays in the
// chain.
int g_laterSeen = 0;
// Counts WM_APP and hands every message to the procedure it replaced, which here is the hotkey's.
LRESULT CALLBACK laterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
        ++g_laterSeen;
    return CallWindowProcW(reinterpret_cast<WNDPROC>(g_laterPrevious), window, message, wParam,
                           lParam);
}

TEST(Win32Hotkey, StaysAPassThroughUnderALaterWindowProcedure)
{
    TestWindow window(TestWindow::Kind::MessageOnly);
    int presses = 0;
    Win32Hotkey hotkey([&] { ++presses; });
    ASSERT_TRUE(hotkey.install(window.handle(), VK_F12, true, false, false).ok());
    g_laterSeen = 0;
    // SetWindowLongPtrW returns the procedure it replaces, the hotkey's, which laterProcedure then
    // calls.
    g_laterPrevious = SetWindowLongPtrW(window.handle(), GWLP_WNDPROC,
                                        reinterpret_cast<LONG_PTR>(&laterProcedure));

    // With laterProcedure in front, remove cannot restore the window's procedure without also
    // dropping laterProcedure, so the window keeps laterProcedure.
    hotkey.remove();
    EXPECT_EQ(procedureOf(window.handle()), reinterpret_cast<LONG_PTR>(&laterProcedure));
    EXPECT_EQ(SendMessageW(window.handle(), WM_APP, 0, 0), TestWindow::kAppAnswer);
    EXPECT_EQ(g_laterSeen, 1);
    // The hotkey's procedure stays in the chain but no longer calls the handler; it passes
    // WM_HOTKEY on to the window.
    sendHotkey(window.handle(), hotkey.id());
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(window.hotkeysSeen, 1);

    // Installed again, the procedure already in the chain does the work: one call per press.
    ASSERT_TRUE(hotkey.install(window.handle(), VK_F12, true, false, false).ok());
    EXPECT_EQ(procedureOf(window.handle()), reinterpret_cast<LONG_PTR>(&laterProcedure));
    sendHotkey(window.handle(), hotkey.id());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(window.hotkeysSeen, 2);
    EXPECT_EQ(SendMessageW(window.handle(), WM_APP, 0, 0), TestWindow::kAppAnswer);
    EXPECT_EQ(g_laterSeen, 2);
    hotkey.remove();
}

// Destroying the window is enough to uninstall the hotkey; no call to remove is needed first.
TEST(Win32Hotkey, LetsGoWhenTheWindowIsDestroyed)
{
    TestWindow window(TestWindow::Kind::MessageOnly);
    TestWindow other(TestWindow::Kind::MessageOnly);
    Win32Hotkey hotkey([] {});
    ASSERT_TRUE(hotkey.install(window.handle(), VK_F10, true, false, true).ok());
    window.destroy();
    EXPECT_FALSE(hotkey.isInstalled());
    // Calling remove after the window is gone is still allowed.
    hotkey.remove();
    // The combination went with the window.
    Win32Hotkey next([] {});
    // The same combination registers again on another window, so the old registration ended when
    // its window was destroyed.
    EXPECT_TRUE(next.install(other.handle(), VK_F10, true, false, true).ok());
}

} // namespace
