/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into words. Each conversion
 * calls the system converter twice, first with no output buffer to learn the length and then to
 * fill a string of exactly that length. systemMessage asks FormatMessageW for the system's
 * wording, and win32ErrorText appends the code to it.
 */
#include "Win32Text.h"

#include <windows.h>

#include <climits>

namespace vernoa {

std::wstring wideFromUtf8(std::string_view utf8)
{
    // The converters take an int length, so a longer view yields an empty result instead of a cut
    // one.
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    const int inLength = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), length);
    return wide;
}

std::string utf8FromWide(std::wstring_view wide)
{
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    const int inLength = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string systemMessage(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // buffer, hence the pointer-to-pointer cast and the LocalFree below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length > 0 && buffer)
        text.assign(buffer, length);
    if (buffer)
        LocalFree(buffer);
    // The system's texts end in a line break.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return utf8FromWide(text);
}

std::string win32ErrorText(unsigned long code)
{
    const std::string number = "エラー " + std::to_string(code);
    const std::string text = systemMessage(code);
    // Where the system has no wording, only the number is returned, e.g. "エラー 5".
    if (text.empty())
        return number;
    return text + " (" + number + ")";
}

} // namespace vernoa
