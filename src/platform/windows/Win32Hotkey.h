#pragma once

#include <functional>
#include <string>

namespace vernoa {

// The MOD_* flags RegisterHotKey takes for the hotkey's three boxes: MOD_CONTROL (2) for "Ctrl",
// MOD_ALT (1) for "Alt", MOD_SHIFT (4) for "Shift".
unsigned win32HotkeyModifiers(bool ctrl, bool alt, bool shift);

// "Ctrl+Alt+Shift+F12": a combination in the words of the window's boxes and key names.
std::string hotkeyCombinationText(int virtualKey, bool ctrl, bool alt, bool shift);

enum class Win32HotkeyOutcome
{
    Registered,
    Taken,            // another program (or another window) holds the combination
    NoSuchKey,        // not a virtual-key code
    NoWindow,         // the handle is not a window of this process
    WindowHasHotkey,  // another Win32Hotkey already handles this window
    RegisterFailed,   // RegisterHotKey failed for another reason
    ReceiverNotReady, // the window's procedure could not be put in front
};

// How install() ended: the code and, where a Windows call failed, its error and Windows' own
// message for it. The sentence the user reads is made on the Qt side (WindowsGlobalHotkey
// gives the platform's HotkeyResult, the texts module the sentence).
struct [[nodiscard]] Win32HotkeyResult
{
    Win32HotkeyOutcome outcome = Win32HotkeyOutcome::RegisterFailed;
    std::string systemText; // Windows' message for errorCode (UTF-8); empty when none applies
    unsigned long errorCode = 0;

    bool ok() const { return outcome == Win32HotkeyOutcome::Registered; }
};

// The global hotkey on Windows: RegisterHotKey on the main window, and its WM_HOTKEY (wParam =
// the id) caught by putting a window procedure in front of the window's own (subclassing), which
// passes every message on, WM_HOTKEY included, so the window behaves as before. The hotkey is
// registered with MOD_NOREPEAT besides the boxes' modifiers: a held key is one press.
//
// The hotkey's id is the numeric value of the window handle, as the window's other code expects.
// install() and remove() come in pairs: installing again replaces the combination without
// hooking the window twice, and removing when nothing is installed does nothing. A window whose
// procedure was replaced again by someone else after ours keeps our procedure in its chain as a
// plain pass-through after remove(), since taking it out would cut the later one off.
//
// `onPressed` runs inside the window procedure, on the window's thread; a caller that opens
// dialogs in response should queue the work to its event loop.
class Win32Hotkey
{
public:
    using Handler = std::function<void()>;

    explicit Win32Hotkey(Handler onPressed);
    ~Win32Hotkey();
    Win32Hotkey(const Win32Hotkey&) = delete;
    Win32Hotkey& operator=(const Win32Hotkey&) = delete;

    // `window` is an HWND of this thread (QWidget::winId() of the main window). On failure
    // nothing stays registered or hooked, and the outcome says what happened; a combination held
    // elsewhere is reported as Taken (ERROR_HOTKEY_ALREADY_REGISTERED).
    Win32HotkeyResult install(void* window, int virtualKey, bool ctrl, bool alt, bool shift);
    void remove();

    bool isInstalled() const { return m_window != nullptr; }
    void* window() const { return m_window; }
    int id() const { return m_id; }
    unsigned modifiers() const { return m_modifiers; }

    // The id a hotkey on `window` is registered with: the handle's numeric value.
    static int idForWindow(void* window);

private:
    friend struct Win32HotkeyHook;

    Handler m_onPressed;
    void* m_window = nullptr;
    int m_id = 0;
    unsigned m_modifiers = 0;
};

} // namespace vernoa
