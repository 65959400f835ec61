#pragma once

#include "DisplayQuery.h"
#include "SystemColors.h"
#include "TerminationWatcher.h"
#include "common/IniDocument.h"

#include <memory>

namespace vernoa {

class AnsiCodec;

// Everything the logic needs from the operating system, built once by the program's
// composition root and replaced by fakes in tests.
struct PlatformServices
{
    std::unique_ptr<SystemColors> systemColors;
    std::unique_ptr<DisplayQuery> display;
    std::unique_ptr<TerminationWatcher> termination;
    const AnsiCodec* ansiCodec = nullptr;
    // Line ends of a new settings file: the platform's own (CRLF on Windows).
    IniDocument::LineEnd settingsLineEnd = IniDocument::LineEnd::Lf;
    // Windows tells the end of the session only to top-level windows: there the main window
    // is built at the start, shown or not; elsewhere only when it is first shown.
    bool windowFromTheStart = false;
};

// Needs the QGuiApplication to exist.
PlatformServices createPlatformServices();

} // namespace vernoa
