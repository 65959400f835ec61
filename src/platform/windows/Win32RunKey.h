#pragma once

#include <string>

namespace vernoa {

// Starting a program at sign-in the Windows way: a value in the user's Run key,
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, whose data is the command
// line, the executable's path in quotes (a path may hold blanks). Texts are UTF-8.
class Win32RunKey
{
public:
    explicit Win32RunKey(std::string valueName = "Vernoa");

    static constexpr const wchar_t* kKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

    // Whether the value is there, whatever program it names.
    bool isEnabled() const;
    // The command line stored in the value; empty when there is none.
    std::string command() const;
    // Writes the value for `executable`, or removes it (removing what is not there succeeds).
    // Returns an empty text on success, else the system's reason.
    std::string setEnabled(bool on, const std::string& executable);

    // "C:\Program Files\Vernoa\vernoa.exe" → "\"C:\Program Files\Vernoa\vernoa.exe\"".
    static std::string commandFor(const std::string& executable);

private:
    std::string m_valueName;
};

} // namespace vernoa
