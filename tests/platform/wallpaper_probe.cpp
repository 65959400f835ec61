// Applies a wallpaper through one GSettings backend in a process of its own, so each test
// can give GIO its own environment (GIO picks its backend and schemas once per process).
// Usage: wallpaper_probe gnome|cinnamon|mate <image>
// Prints "applied", "unsupported <reason>" or "failed <reason>"; exits 0, 2 or 3.
#include "platform/linux/GSettingsWallpaperSetter.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 64;
    using Desktop = vernoa::GSettingsWallpaperSetter::Desktop;
    Desktop desktop = Desktop::Gnome;
    if (args[1] == QLatin1String("cinnamon"))
        desktop = Desktop::Cinnamon;
    else if (args[1] == QLatin1String("mate"))
        desktop = Desktop::Mate;
    vernoa::GSettingsWallpaperSetter setter(desktop);
    const vernoa::WallpaperResult result = vernoa::applyAndWait(setter, args[2]);
    QTextStream out(stdout);
    switch (result.outcome) {
    case vernoa::WallpaperOutcome::Applied:
        out << "applied\n";
        return 0;
    case vernoa::WallpaperOutcome::Unsupported:
        out << "unsupported " << result.reason << '\n';
        return 2;
    case vernoa::WallpaperOutcome::Failed:
        out << "failed " << result.reason << '\n';
        return 3;
    }
    return 1;
}
