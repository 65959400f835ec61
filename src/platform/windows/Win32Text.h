#pragma once

#include <string>
#include <string_view>

namespace vernoa {

// Text at the edge of the Win32 API: its "W" functions take UTF-16, Vernoa's own code and its
// messages use UTF-8. Invalid input is replaced (U+FFFD), never dropped silently.
std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

// The system's wording for a GetLastError() code or a COM status, its line break removed; empty
// where the system has none.
std::string systemMessage(unsigned long code);

// The system's wording for a GetLastError() code, followed by the code itself, e.g.
// "アクセスが拒否されました。 (エラー 5)" on Japanese Windows.
std::string win32ErrorText(unsigned long code);

} // namespace vernoa
