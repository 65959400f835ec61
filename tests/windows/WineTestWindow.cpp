/*
 * Registers one window class per process and creates test windows whose procedure counts the
 * WM_HOTKEY and WM_APP messages reaching it. It then pumps the thread's messages until a condition
 * holds. The constructor stores the TestWindow pointer in GWLP_USERDATA so the shared procedure
 * can find the counters. Messages arriving before that, during CreateWindowExW, see a null pointer
 * and go straight to DefWindowProcW.
 */
#include "WineTestWindow.h"

#include <stdexcept>

namespace vernoa::test {

namespace {

constexpr const wchar_t* kClassName = L"VernoaTestWindow";

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_HOTKEY)
        ++self->hotkeysSeen;
    if (self && message == WM_APP) {
        ++self->appMessagesSeen;
        // WM_APP is answered here without DefWindowProcW, while WM_HOTKEY is counted and still
        // passed on.
        return TestWindow::kAppAnswer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerClassOnce()
{
    // Runs once, and a failed registration is remembered, so every later constructor throws
    // without retrying.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = testWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered)
        throw std::runtime_error("RegisterClassW failed");
}

} // namespace

WNDPROC TestWindow::ownProcedure()
{
    return testWindowProc;
}

TestWindow::TestWindow(Kind kind)
{
    registerClassOnce();
    // Top-level windows need a display (Xvfb under Wine).
    const bool topLevel = kind != Kind::MessageOnly;
    // A message-only window has no style, zero size and HWND_MESSAGE as parent, while top-level
    // windows are 320 by 240 with no parent.
    m_window =
        CreateWindowExW(0, kClassName, L"ヴェルノア", topLevel ? WS_OVERLAPPEDWINDOW : 0, 0, 0,
                        topLevel ? 320 : 0, topLevel ? 240 : 0, topLevel ? nullptr : HWND_MESSAGE,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_window)
        throw std::runtime_error("CreateWindowExW failed");
    // From here on the procedure reaches this object, which must outlive the window; the
    // destructor destroys it first.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (kind == Kind::Shown) {
        ShowWindow(m_window, SW_SHOWNORMAL);
        SetForegroundWindow(m_window);
    }
}

TestWindow::~TestWindow()
{
    destroy();
}

void TestWindow::destroy()
{
    // WORKAROUND(Wine): destroying a shown window without a window manager takes 2 s, as Wine
    // waits for the X server to confirm the window is withdrawn; the tests keep shown windows few.
    if (m_window)
        DestroyWindow(m_window);
    // Clearing the handle makes a second destroy, such as the destructor's after an explicit call,
    // do nothing.
    m_window = nullptr;
}

bool pumpMessagesUntil(const std::function<bool()>& done)
{
    // 400 rounds of at most 10 ms waiting give up after about 4 s plus dispatch time.
    for (int round = 0; round < 400 && !done(); ++round) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Checked again so the result reflects the messages dispatched in the last round.
    return done();
}

} // namespace vernoa::test
