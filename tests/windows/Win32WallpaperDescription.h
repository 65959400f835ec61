#pragma once

#include "platform/windows/Win32WallpaperSetter.h"

#include <string>

namespace vernoa::test {

// A Win32 wallpaper result in a line for a failed check: its code, what it is about and the
// system's words. (The user's sentence is made on the Qt side.)
inline std::string described(const Win32WallpaperResult& result)
{
    std::string text = "failure " + std::to_string(static_cast<int>(result.failure));
    for (const std::string& subject : result.subjects)
        text += " [" + subject + "]";
    if (!result.systemText.empty())
        text += ": " + result.systemText;
    return text;
}

} // namespace vernoa::test
