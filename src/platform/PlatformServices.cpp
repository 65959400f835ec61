#include "PlatformServices.h"

#include "AnsiCodePage.h"

namespace vernoa {

PlatformServices createPlatformServices()
{
    PlatformServices services;
    services.systemColors = std::make_unique<PaletteSystemColors>();
    services.ansiCodec = &ansiCodePage();
    return services;
}

} // namespace vernoa
