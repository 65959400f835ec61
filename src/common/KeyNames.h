#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vernoa {

class AnsiCodec;

// Key names of the hotkey: one table of Windows virtual-key codes and their names, used in
// both directions. A name not in the table stands for the code of its first character in the
// ANSI code page ("A" -> 65, "7" -> 55); a code not in the table gives that one character.

// Name -> code. Letter case matters ("F12" -> 123, "f12" -> 102). Empty text gives nullopt.
std::optional<std::int16_t> convertKey(std::string_view name, const AnsiCodec* codec = nullptr);
// Code -> name ("F12", "テンキーEnter", "A").
std::string convertKey(std::int16_t code, const AnsiCodec* codec = nullptr);

// Just the table (60 entries), in lookup order.
struct KeyNameEntry
{
    std::int16_t code;
    const char* name;
};
const KeyNameEntry* keyNameTable(std::size_t& count);

} // namespace vernoa
