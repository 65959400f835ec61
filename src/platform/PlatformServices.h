#pragma once

#include "SystemColors.h"

#include <memory>

namespace vernoa {

class AnsiCodec;

// Everything the logic needs from the operating system, built once by the program's
// composition root and replaced by fakes in tests.
struct PlatformServices
{
    std::unique_ptr<SystemColors> systemColors;
    const AnsiCodec* ansiCodec = nullptr;
};

PlatformServices createPlatformServices();

} // namespace vernoa
