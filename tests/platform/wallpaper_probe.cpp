// Applies a wallpaper through one GSettings backend in a process of its own, so each test
// can give GIO its own environment (GIO picks its backend and schemas once per process).
// Usage: wallpaper_probe gnome|cinnamon|mate <image>...
// Applies each image in turn, as one running program changes its wallpaper again and again.
// Prints "applied", "unsupported <reason>" or "failed <reason>" for each; exits 0, or 2 or 3
// for the first that was not applied.
#include "platform/linux/GSettingsWallpaperSetter.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    using Desktop = vernoa::GSettingsWallpaperSetter::Desktop;
    Desktop desktop = Desktop::Gnome;
    if (args[1] == QLatin1String("cinnamon"))
        desktop = Desktop::Cinnamon;
    else if (args[1] == QLatin1String("mate"))
        desktop = Desktop::Mate;
    vernoa::GSettingsWallpaperSetter setter(desktop);
    QTextStream out(stdout);
    int exitCode = 0;
    for (const QString& image : args.mid(2)) {
        const vernoa::WallpaperResult result = vernoa::applyAndWait(setter, image);
        int code = 1;
        switch (result.outcome) {
        case vernoa::WallpaperOutcome::Applied:
            out << "applied\n";
            code = 0;
            break;
        case vernoa::WallpaperOutcome::Unsupported:
            out << "unsupported " << result.reason << '\n';
            code = 2;
            break;
        case vernoa::WallpaperOutcome::Failed:
            out << "failed " << result.reason << '\n';
            code = 3;
            break;
        }
        if (exitCode == 0)
            exitCode = code;
    }
    return exitCode;
}
