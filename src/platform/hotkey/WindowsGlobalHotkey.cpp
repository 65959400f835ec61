/*
 * Registers one global hotkey on Windows. The constructor registers a window class and creates a
 * message-only window. Each registration hands that window, the key and the Ctrl/Alt/Shift flags
 * to Win32Hotkey, and resultOf() turns its outcome into a HotkeyResult. Presses come back through
 * Win32Hotkey's callback and are queued onto the event loop as activated(). If the class or the
 * window cannot be made, isSupported() is false and every registration answers unsupported() with
 * Windows' error text.
 */
#include "WindowsGlobalHotkey.h"

#include "platform/windows/Win32Hotkey.h"
#include "platform/windows/Win32Text.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <windows.h>

namespace vernoa {

Q_LOGGING_CATEGORY(lcWindowsHotkey, "vernoa.platform.hotkey.windows", QtWarningMsg)

namespace {

constexpr const wchar_t* kWindowClass = L"VernoaHotkeyWindow";

// The class of the hotkey's message-only window, registered once per process.
bool registerWindowClass()
{
    // The static local runs the lambda once per process, so later calls get the first answer, a
    // failure included. ERROR_CLASS_ALREADY_EXISTS counts as success because the class is then
    // usable all the same.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// The Win32 layer's answer in the platform's terms: the outcome, why, and Windows' own words.
HotkeyResult resultOf(const Win32HotkeyResult& result, const QString& backend, int virtualKey,
                      HotkeyModifiers modifiers)
{
    // Computed before the switch because several refusals name the combination in their message.
    const QString combination = hotkeyDisplayText(virtualKey, modifiers);
    const QString systemText = QString::fromStdString(result.systemText);
    switch (result.outcome) {
    case Win32HotkeyOutcome::Registered:
        return HotkeyResult::registered(backend);
    case Win32HotkeyOutcome::Taken:
        return HotkeyResult::refused(HotkeyOutcome::Taken, backend,
                                     HotkeyReason::HeldByAnotherProgram, combination, systemText);
    case Win32HotkeyOutcome::NoSuchKey:
        // A code without a key has no name: the message names the number.
        return HotkeyResult::refused(HotkeyOutcome::NoSuchKey, backend,
                                     HotkeyReason::KeyCodeUnusable, QString::number(virtualKey));
    case Win32HotkeyOutcome::NoWindow:
        return HotkeyResult::refused(HotkeyOutcome::Failed, backend, HotkeyReason::NoWindow);
    case Win32HotkeyOutcome::WindowHasHotkey:
        return HotkeyResult::refused(HotkeyOutcome::Failed, backend, HotkeyReason::WindowHasHotkey);
    case Win32HotkeyOutcome::RegisterFailed:
        return HotkeyResult::refused(HotkeyOutcome::Failed, backend, HotkeyReason::RegisterFailed,
                                     combination, systemText);
    case Win32HotkeyOutcome::ReceiverNotReady:
        return HotkeyResult::refused(HotkeyOutcome::Failed, backend, HotkeyReason::ReceiverNotReady,
                                     combination, systemText);
    }
    // Reached only for an outcome outside the enumerators; it is reported like a failed
    // registration.
    return HotkeyResult::refused(HotkeyOutcome::Failed, backend, HotkeyReason::RegisterFailed,
                                 combination, systemText);
}

} // namespace

WindowsGlobalHotkey::WindowsGlobalHotkey(QObject* parent) : GlobalHotkey(parent)
{
    // Win32Hotkey calls back inside the window procedure: the press is handed to the event
    // loop, so receivers may open dialogs.
    m_hotkey = std::make_unique<Win32Hotkey>([this] {
        // The connection is queued, so activated() is emitted after the window procedure has
        // returned.
        QMetaObject::invokeMethod(this, &GlobalHotkey::activated, Qt::QueuedConnection);
    });
    // The error text is read straight after the failed call, before a later call can change
    // GetLastError().
    if (!registerWindowClass()) {
        m_windowError = QString::fromStdString(win32ErrorText(GetLastError()));
        return;
    }
    // HWND_MESSAGE makes a message-only window: it is never shown, has no size or style and exists
    // only to receive messages.
    HWND window = CreateWindowExW(0, kWindowClass, L"Vernoa hotkey", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        m_windowError = QString::fromStdString(win32ErrorText(GetLastError()));
        qCWarning(lcWindowsHotkey) << "no window for the hotkey:" << m_windowError;
        return;
    }
    m_window = window;
}

WindowsGlobalHotkey::~WindowsGlobalHotkey()
{
    // The hotkey is removed first, while the window it was installed on still exists.
    m_hotkey->remove();
    if (m_window)
        DestroyWindow(static_cast<HWND>(m_window));
}

QString WindowsGlobalHotkey::backendName() const
{
    return QStringLiteral("Windows");
}

bool WindowsGlobalHotkey::isSupported() const
{
    return m_window != nullptr;
}

HotkeyResult WindowsGlobalHotkey::unsupported() const
{
    return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(),
                                 HotkeyReason::NoHotkeyWindow, {}, m_windowError);
}

HotkeyResult WindowsGlobalHotkey::registerHotkey(int virtualKey, HotkeyModifiers modifiers)
{
    if (!isSupported())
        return unsupported();
    // Only Control, Alt and Shift are passed on; any other HotkeyModifiers flag is not.
    const Win32HotkeyResult result = m_hotkey->install(
        m_window, virtualKey, modifiers.testFlag(HotkeyModifier::Control),
        modifiers.testFlag(HotkeyModifier::Alt), modifiers.testFlag(HotkeyModifier::Shift));
    if (!result.ok())
        qCDebug(lcWindowsHotkey) << "RegisterHotKey refused:" << result.errorCode;
    return resultOf(result, backendName(), virtualKey, modifiers);
}

void WindowsGlobalHotkey::unregisterHotkey()
{
    m_hotkey->remove();
}

bool WindowsGlobalHotkey::isRegistered() const
{
    return m_hotkey->isInstalled();
}

// On Windows the native virtual key already is the VK code, so it passes through unchanged (0x41
// gives 65, the A key). 0 and any value from 0xFF up give nullopt, and the scan code is not used.
std::optional<int> WindowsGlobalHotkey::virtualKeyOfNativeKey(quint32 nativeScanCode,
                                                              quint32 nativeVirtualKey) const
{
    Q_UNUSED(nativeScanCode)
    if (nativeVirtualKey == 0 || nativeVirtualKey >= 0xFF)
        return std::nullopt;
    return static_cast<int>(nativeVirtualKey);
}

} // namespace vernoa
