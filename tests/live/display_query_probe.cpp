// Prints the display mode the program would use ("1366x768x24"), for the live display test.
#include "platform/PlatformServices.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const vernoa::PlatformServices services = vernoa::createPlatformServices();
    const vernoa::DisplayMode mode = services.display->current();
    std::printf("%dx%dx%d\n", mode.width, mode.height, mode.depth);
    return 0;
}
