// Win32 calls that need a display: scripts/windows_tests.sh runs these under Wine on an Xvfb
// screen and says which mode it gave the screen (VERNOA_WINE_DISPLAY_MODE, "WIDTHxHEIGHTxBITS").
#include "WineTestWindow.h"
#include "platform/windows/Win32DisplayQuery.h"
#include "platform/windows/Win32Hotkey.h"
#include "platform/windows/Win32Text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vernoa::Win32Hotkey;
using vernoa::test::TestWindow;

// Takes the screen size and colour depth from the environment and skips every test when they are
// absent.
class Win32Live : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* mode = std::getenv("VERNOA_WINE_DISPLAY_MODE");
        // sscanf returns how many numbers it filled in. "1024x768x24" gives 3, with width 1024,
        // height 768 and bits 24, while "1024x768" gives 2, so the test is skipped.
        if (!mode || std::sscanf(mode, "%dx%dx%d", &width, &height, &bits) != 3)
            GTEST_SKIP() << "needs a display: run through scripts/windows_tests.sh";
    }
    int width = 0;
    int height = 0;
    int bits = 0;
};

TEST_F(Win32Live, DisplayQueryReportsTheScreensMode)
{
    // current() is optional and empty when the mode cannot be read, hence the assertion before it
    // is used.
    const auto mode = vernoa::Win32DisplayQuery().current();
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(mode->width, width);
    EXPECT_EQ(mode->height, height);
    EXPECT_EQ(mode->bitsPerPixel, bits);
}

TEST_F(Win32Live, DisplayQueryListsTheScreenAsThePrimaryMonitor)
{
    // The screen is expected to be the only monitor, the primary one, with its top-left corner at
    // 0,0.
    const std::vector<vernoa::Win32Monitor> monitors = vernoa::Win32DisplayQuery().monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(monitors[0].x, 0);
    EXPECT_EQ(monitors[0].y, 0);
    EXPECT_EQ(monitors[0].width, width);
    EXPECT_EQ(monitors[0].height, height);
    // rfind with position 0 can only match at the start, so this checks that the device name
    // begins with \\.\DISPLAY.
    EXPECT_EQ(monitors[0].device.rfind(L"\\\\.\\DISPLAY", 0), 0u);
}

// Presses a combination the way a keyboard does: modifiers down, key down, key up, modifiers up.
UINT press(int key, bool ctrl, bool alt, bool shift)
{
    // Modifiers go down first, in the order Ctrl, Alt, Shift, and the key last, as a person would
    // press them.
    std::vector<WORD> down;
    if (ctrl)
        down.push_back(VK_CONTROL);
    if (alt)
        down.push_back(VK_MENU);
    if (shift)
        down.push_back(VK_SHIFT);
    down.push_back(static_cast<WORD>(key));
    std::vector<INPUT> inputs;
    for (WORD vk : down) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        inputs.push_back(in);
    }
    // Keys come up in reverse order, so the key is released before the modifiers that qualify it.
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *it;
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    // SendInput returns how many events it inserted, which is the full count only if all of them
    // went in.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST_F(Win32Live, APressedHotkeyRunsTheHandlerOnce)
{
    struct Combination
    {
        const char* what;
        TestWindow::Kind window;
        int key;
        bool ctrl, alt, shift;
    };
    // The hotkey works whether the main window is in view or hidden in the tray.
    const std::vector<Combination> combinations = {
        {"Ctrl+F12, the default, window shown", TestWindow::Kind::Shown, VK_F12, true, false,
         false},
        {"Ctrl+Alt+Shift+W, window hidden", TestWindow::Kind::Hidden, 'W', true, true, true},
        {"Shift+F5, window hidden", TestWindow::Kind::Hidden, VK_F5, false, false, true},
        {"Alt+テンキー5, window hidden", TestWindow::Kind::Hidden, VK_NUMPAD5, false, true, false},
    };
    for (const Combination& c : combinations) {
        SCOPED_TRACE(c.what);
        // A new window and hotkey for each combination, so one row's registration cannot affect
        // the next.
        TestWindow window(c.window);
        int presses = 0;
        Win32Hotkey hotkey([&] { ++presses; });
        const auto result = hotkey.install(window.handle(), c.key, c.ctrl, c.alt, c.shift);
        ASSERT_TRUE(result.ok()) << result.systemText;

        // Each key gives one down and one up event, and the bools count as 0 or 1:
        // Ctrl+Alt+Shift+W gives 2 × (1 + 3) = 8.
        const UINT expectedInputs = 2 * (1u + c.ctrl + c.alt + c.shift);
        ASSERT_EQ(press(c.key, c.ctrl, c.alt, c.shift), expectedInputs);
        // WM_HOTKEY is posted, not sent, so it arrives only through the message loop, which has to
        // be pumped until the handler has run.
        EXPECT_TRUE(vernoa::test::pumpMessagesUntil([&] { return presses > 0; }));
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(window.hotkeysSeen, 1) << "WM_HOTKEY goes on to the window's own procedure";

        // Removed, the same keys do nothing. Wine turns input into WM_HOTKEY within SendInput,
        // so a message posted afterwards comes after any WM_HOTKEY the keys caused.
        hotkey.remove();
        ASSERT_EQ(press(c.key, c.ctrl, c.alt, c.shift), expectedInputs);
        // WM_APP serves as a marker: once the window has seen it, any WM_HOTKEY caused by the keys
        // would already have been handled.
        PostMessageW(window.handle(), WM_APP, 0, 0);
        EXPECT_TRUE(vernoa::test::pumpMessagesUntil([&] { return window.appMessagesSeen > 0; }));
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(window.hotkeysSeen, 1);
    }
}

TEST_F(Win32Live, ASecondRegistrationOfTheSameCombinationIsReported)
{
    TestWindow mainWindow(TestWindow::Kind::Hidden);
    TestWindow otherWindow(TestWindow::Kind::Hidden);
    int presses = 0;
    Win32Hotkey first([&] { ++presses; });
    Win32Hotkey second([] {});
    ASSERT_TRUE(first.install(mainWindow.handle(), VK_F12, true, false, false).ok());

    // The second window asks for Ctrl+F12 while the first window still holds it.
    const auto result = second.install(otherWindow.handle(), VK_F12, true, false, false);
    EXPECT_EQ(result.outcome, vernoa::Win32HotkeyOutcome::Taken);
    EXPECT_EQ(result.errorCode, static_cast<unsigned long>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_EQ(result.systemText, vernoa::win32ErrorText(ERROR_HOTKEY_ALREADY_REGISTERED));

    // The first registration still works.
    ASSERT_EQ(press(VK_F12, true, false, false), 4u);
    EXPECT_TRUE(vernoa::test::pumpMessagesUntil([&] { return presses > 0; }));
    EXPECT_EQ(presses, 1);
}

} // namespace
