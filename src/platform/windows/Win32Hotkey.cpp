#include "Win32Hotkey.h"

#include "Win32Text.h"
#include "common/KeyNames.h"
#include "platform/AnsiCodePage.h"

#include <windows.h>

#include <cstdint>

namespace vernoa {

namespace {

// Window properties: the object that handles the window's hotkey, and the procedure ours
// passes messages on to. The second one stays while our procedure is in the window's chain.
constexpr const wchar_t* kHandlerProperty = L"Vernoa.Win32Hotkey";
constexpr const wchar_t* kPreviousProperty = L"Vernoa.PreviousWindowProc";

} // namespace

struct Win32HotkeyHook
{
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, kPreviousProperty));
        auto* hotkey = static_cast<Win32Hotkey*>(GetPropW(window, kHandlerProperty));

        if (message == WM_HOTKEY && hotkey && static_cast<int>(wParam) == hotkey->m_id &&
            hotkey->m_onPressed)
            hotkey->m_onPressed();

        if (message == WM_NCDESTROY) {
            // The window is going away, and its hotkey with it; let go of both.
            if (hotkey)
                hotkey->m_window = nullptr;
            RemovePropW(window, kHandlerProperty);
            RemovePropW(window, kPreviousProperty);
            if (previous && GetWindowLongPtrW(window, GWLP_WNDPROC) ==
                                reinterpret_cast<LONG_PTR>(&Win32HotkeyHook::windowProc))
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        }

        if (!previous)
            return DefWindowProcW(window, message, wParam, lParam);
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }

    static bool isOurs(HWND window)
    {
        return GetWindowLongPtrW(window, GWLP_WNDPROC) ==
               reinterpret_cast<LONG_PTR>(&Win32HotkeyHook::windowProc);
    }
};

unsigned win32HotkeyModifiers(bool ctrl, bool alt, bool shift)
{
    return (ctrl ? MOD_CONTROL : 0u) | (alt ? MOD_ALT : 0u) | (shift ? MOD_SHIFT : 0u);
}

std::string hotkeyCombinationText(int virtualKey, bool ctrl, bool alt, bool shift)
{
    std::string text;
    if (ctrl)
        text += "Ctrl+";
    if (alt)
        text += "Alt+";
    if (shift)
        text += "Shift+";
    return text + convertKey(static_cast<std::int16_t>(virtualKey), &ansiCodePage());
}

Win32Hotkey::Win32Hotkey(Handler onPressed) : m_onPressed(std::move(onPressed)) {}

Win32Hotkey::~Win32Hotkey()
{
    remove();
}

int Win32Hotkey::idForWindow(void* window)
{
    // Window handles are 32-bit values, also in 64-bit processes.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(window));
}

Win32HotkeyResult Win32Hotkey::install(void* window, int virtualKey, bool ctrl, bool alt,
                                       bool shift)
{
    remove();

    const auto hwnd = static_cast<HWND>(window);
    // Code 0 would make Windows send WM_HOTKEY for unrelated input; 255 is no key.
    if (virtualKey <= 0 || virtualKey >= 0xFF)
        return {Win32HotkeyOutcome::NoSuchKey, {}, 0};
    DWORD process = 0;
    if (hwnd && IsWindow(hwnd))
        GetWindowThreadProcessId(hwnd, &process);
    // A window of another process cannot be given our window procedure.
    if (process != GetCurrentProcessId())
        return {Win32HotkeyOutcome::NoWindow, {}, ERROR_INVALID_WINDOW_HANDLE};
    if (GetPropW(hwnd, kHandlerProperty))
        return {Win32HotkeyOutcome::WindowHasHotkey, {}, ERROR_HOTKEY_ALREADY_REGISTERED};

    const int id = idForWindow(window);
    // MOD_NOREPEAT: a key held down is one press, not a change of wallpaper per key repeat.
    const UINT modifiers = win32HotkeyModifiers(ctrl, alt, shift);
    if (!RegisterHotKey(hwnd, id, modifiers | MOD_NOREPEAT, static_cast<UINT>(virtualKey))) {
        const DWORD error = GetLastError();
        if (error == ERROR_HOTKEY_ALREADY_REGISTERED)
            return {Win32HotkeyOutcome::Taken, win32ErrorText(error), error};
        return {Win32HotkeyOutcome::RegisterFailed, win32ErrorText(error), error};
    }

    // Our procedure may still be in the chain from an earlier install (see the class comment):
    // then it only needs to know whom to call again, and is not put in front a second time.
    if (!GetPropW(hwnd, kPreviousProperty)) {
        SetLastError(ERROR_SUCCESS);
        const LONG_PTR previous = SetWindowLongPtrW(
            hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32HotkeyHook::windowProc));
        const DWORD error = GetLastError();
        if (previous == 0 ||
            !SetPropW(hwnd, kPreviousProperty, reinterpret_cast<HANDLE>(previous))) {
            if (previous != 0)
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, previous);
            UnregisterHotKey(hwnd, id);
            return {Win32HotkeyOutcome::ReceiverNotReady, win32ErrorText(error), error};
        }
    }
    if (!SetPropW(hwnd, kHandlerProperty, this)) {
        const DWORD error = GetLastError();
        UnregisterHotKey(hwnd, id);
        return {Win32HotkeyOutcome::ReceiverNotReady, win32ErrorText(error), error};
    }
    m_window = window;
    m_id = id;
    m_modifiers = modifiers;
    return {Win32HotkeyOutcome::Registered, {}, 0};
}

void Win32Hotkey::remove()
{
    if (!m_window)
        return;
    const auto hwnd = static_cast<HWND>(m_window);
    m_window = nullptr;
    UnregisterHotKey(hwnd, m_id);
    RemovePropW(hwnd, kHandlerProperty);
    if (Win32HotkeyHook::isOurs(hwnd)) {
        const auto previous = reinterpret_cast<LONG_PTR>(GetPropW(hwnd, kPreviousProperty));
        if (previous)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, previous);
        RemovePropW(hwnd, kPreviousProperty);
    }
}

} // namespace vernoa
