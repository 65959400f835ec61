// Prints the display mode the program would use ("1366x768x24"), for the live display test; with
// --monitors, every monitor instead, the primary first, one a line:
// "<name> <width>x<height>+<x>+<y> <scale>[ primary]".
#include "platform/PlatformServices.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const vernoa::PlatformServices services = vernoa::createPlatformServices();
    if (argc > 1 && std::strcmp(argv[1], "--monitors") == 0) {
        for (const vernoa::Monitor& m : services.display->monitors())
            std::printf("%s %dx%d%+d%+d %g%s\n", qPrintable(m.name), m.geometry.width(),
                        m.geometry.height(), m.geometry.x(), m.geometry.y(), m.scale,
                        m.primary ? " primary" : "");
        return 0;
    }
    const vernoa::DisplayMode mode = services.display->current();
    std::printf("%dx%dx%d\n", mode.width, mode.height, mode.depth);
    return 0;
}
