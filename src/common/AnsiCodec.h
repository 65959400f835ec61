#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vernoa {

// Conversion between UTF-8 and the ANSI code page that Windows programs use for their
// settings files and key names (932, Shift_JIS, on a Japanese system). The platform layer
// provides the implementation; the Qt-free code only sees this interface.
class AnsiCodec
{
public:
    virtual ~AnsiCodec() = default;
    // nullopt when the bytes are not valid in the code page.
    virtual std::optional<std::string> toUtf8(std::string_view ansi) const = 0;
    // nullopt when the text holds a character the code page cannot represent.
    virtual std::optional<std::string> fromUtf8(std::string_view utf8) const = 0;
};

bool isValidUtf8(std::string_view bytes);

} // namespace vernoa
