/*
 * Reads, writes and deletes one named string value under the current user's Run key. The UTF-8
 * value name is converted to UTF-16 for each registry call. commandFor builds the data that
 * setEnabled stores, and command() reads it back. Failures come back as an empty text from the
 * readers, or as win32ErrorText from setEnabled.
 */
#include "Win32RunKey.h"

#include "Win32Text.h"

#include <windows.h>

#include <vector>

namespace vernoa {

Win32RunKey::Win32RunKey(std::string valueName) : m_valueName(std::move(valueName)) {}

std::string Win32RunKey::commandFor(const std::string& executable)
{
    std::string path = executable;
    // Forward slashes become backslashes, so "C:/Apps/v.exe" is stored as "C:\Apps\v.exe" in
    // quotes.
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return '"' + path + '"';
}

std::string Win32RunKey::command() const
{
    const std::wstring name = wideFromUtf8(m_valueName);
    DWORD type = 0;
    DWORD bytes = 0;
    // This first call passes no buffer and only learns the size in bytes; a missing value or a
    // size of 0 gives an empty text.
    if (RegGetValueW(HKEY_CURRENT_USER, kKeyPath, name.c_str(), RRF_RT_REG_SZ, &type, nullptr,
                     &bytes) != ERROR_SUCCESS ||
        bytes == 0)
        return {};
    // bytes / 2 wide characters plus one zeroed spare; a reported size of 20 bytes gives 11
    // elements.
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kKeyPath, name.c_str(), RRF_RT_REG_SZ, &type, data.data(),
                     &bytes) != ERROR_SUCCESS)
        return {};
    return utf8FromWide(data.data());
}

bool Win32RunKey::isEnabled() const
{
    const std::wstring name = wideFromUtf8(m_valueName);
    // With no buffers this only asks whether the value exists; RRF_RT_ANY accepts any type.
    return RegGetValueW(HKEY_CURRENT_USER, kKeyPath, name.c_str(), RRF_RT_ANY, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
}

std::string Win32RunKey::setEnabled(bool on, const std::string& executable)
{
    HKEY key = nullptr;
    // The Run key is opened, and created when absent, before the value is written or deleted.
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0,
                                  KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return win32ErrorText(static_cast<unsigned long>(status));
    const std::wstring name = wideFromUtf8(m_valueName);
    if (on) {
        const std::wstring data = wideFromUtf8(commandFor(executable));
        status = RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(data.c_str()),
                                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    } else {
        status = RegDeleteValueW(key, name.c_str());
        if (status == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS; // already off
    }
    // The key is closed on both paths before the status is turned into a result.
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string()
                                   : win32ErrorText(static_cast<unsigned long>(status));
}

} // namespace vernoa
