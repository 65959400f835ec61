#include "platform/AnsiCodePage.h"

#include <windows.h>

#include <climits>

namespace vernoa {

namespace {

// UTF-16 text, the way between UTF-8 and the ANSI code page.
std::optional<std::wstring> toWide(UINT codePage, DWORD flags, std::string_view bytes)
{
    if (bytes.empty())
        return std::wstring();
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const int inLength = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), inLength, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, flags, bytes.data(), inLength, wide.data(), length) != length)
        return std::nullopt;
    return wide;
}

// `usedDefault` is asked for only where the code page allows it (not for UTF-8 or UTF-7).
std::optional<std::string> fromWide(UINT codePage, DWORD flags, std::wstring_view wide,
                                    bool detectDefault)
{
    if (wide.empty())
        return std::string();
    if (wide.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const int inLength = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = detectDefault ? &usedDefault : nullptr;
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), inLength, nullptr, 0,
                                           nullptr, usedDefaultOut);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), inLength, bytes.data(), length, nullptr,
                            usedDefaultOut) != length ||
        usedDefault)
        return std::nullopt;
    return bytes;
}

// The system's ANSI code page, the one GetPrivateProfileStringA and WritePrivateProfileStringA
// use for the settings file: 932 (Shift_JIS) on Japanese Windows.
class Win32AnsiCodec final : public AnsiCodec
{
public:
    std::optional<std::string> toUtf8(std::string_view ansi) const override
    {
        // MB_ERR_INVALID_CHARS: a byte sequence the code page does not define is reported
        // instead of being turned into a replacement character.
        const auto wide = toWide(CP_ACP, MB_ERR_INVALID_CHARS, ansi);
        if (!wide)
            return std::nullopt;
        return fromWide(CP_UTF8, WC_ERR_INVALID_CHARS, *wide, false);
    }

    std::optional<std::string> fromUtf8(std::string_view utf8) const override
    {
        const auto wide = toWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
        if (!wide)
            return std::nullopt;
        // Windows with "Use Unicode UTF-8 for worldwide language support" has UTF-8 as its
        // ANSI code page; there every character is representable, and the best-fit flag and
        // the default-character report are not allowed.
        if (GetACP() == CP_UTF8)
            return fromWide(CP_UTF8, WC_ERR_INVALID_CHARS, *wide, false);
        // WC_NO_BEST_FIT_CHARS: "é" must not quietly become "e" on a Japanese system; a
        // character without an exact mapping makes the conversion fail, so the caller can
        // keep the text in UTF-8 instead of losing it.
        auto bytes = fromWide(CP_ACP, WC_NO_BEST_FIT_CHARS, *wide, true);
        if (!bytes)
            return std::nullopt;
        // Only an exact round trip counts as representable.
        const auto back = toWide(CP_ACP, MB_ERR_INVALID_CHARS, *bytes);
        if (!back || *back != *wide)
            return std::nullopt;
        return bytes;
    }
};

} // namespace

const AnsiCodec& ansiCodePage()
{
    static const Win32AnsiCodec codec;
    return codec;
}

} // namespace vernoa
