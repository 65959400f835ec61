#pragma once

#include <windows.h>

#include <functional>

namespace vernoa::test {

// A window of this thread with a window procedure of its own that counts what reaches it, to
// see that a procedure put in front of it passes messages on.
class TestWindow
{
public:
    enum class Kind
    {
        MessageOnly, // needs no display: enough for messages sent to the window
        Hidden,      // a top-level window, never shown (as the main window in the tray)
        Shown,       // a top-level window on the screen
    };
    explicit TestWindow(Kind kind);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return m_window; }
    void destroy();

    // WM_HOTKEY and WM_APP messages the window's own procedure received.
    int hotkeysSeen = 0;
    int appMessagesSeen = 0;

    // What the window's own procedure answers to WM_APP.
    static constexpr LRESULT kAppAnswer = 42;
    static WNDPROC ownProcedure();

private:
    HWND m_window = nullptr;
};

// Dispatches this thread's messages until `done` says so; gives up after a few seconds, so a
// message that never comes fails the test instead of hanging it.
bool pumpMessagesUntil(const std::function<bool()>& done);

} // namespace vernoa::test
