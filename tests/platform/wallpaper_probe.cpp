// Applies a wallpaper through one backend in a process of its own, so each test can give it
// its own environment (GIO picks its backend and schemas once per process; the desktop's
// socket or bus comes from the environment as in the program).
// Usage: wallpaper_probe gnome|cinnamon|mate|x11|sway|xfce|plasma5|plasma6 <image>...
//        wallpaper_probe <backend> --monitor NAME:X,Y,WxH:PATH... [--spanned PATH]
// The first form applies each image in turn, as one running program changes its wallpaper
// again and again. The second applies one canvas per monitor (the first is the primary's),
// as a change with several monitors does: the monitor's name, its place on the desk in
// physical pixels, its canvas. Prints "applied", "unsupported <reason>" or "failed <reason>"
// for each; exits 0, or 2 or 3 for the first that was not applied, 64 for wrong arguments.
#include "platform/linux/GSettingsWallpaperSetter.h"
#include "platform/linux/PlasmaWallpaperSetter.h"
#include "platform/linux/SwayWallpaperSetter.h"
#include "platform/linux/XfconfWallpaperSetter.h"
#include "platform/x11/X11RootWallpaperSetter.h"
#include "texts/WallpaperTexts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTextStream>

#include <memory>
#include <optional>

namespace {

std::unique_ptr<vernoa::WallpaperSetter> makeSetter(const QString& backend,
                                                    const QStringList& screenNames)
{
    using Desktop = vernoa::GSettingsWallpaperSetter::Desktop;
    if (backend == QLatin1String("gnome"))
        return std::make_unique<vernoa::GSettingsWallpaperSetter>(Desktop::Gnome);
    if (backend == QLatin1String("cinnamon"))
        return std::make_unique<vernoa::GSettingsWallpaperSetter>(Desktop::Cinnamon);
    if (backend == QLatin1String("mate"))
        return std::make_unique<vernoa::GSettingsWallpaperSetter>(Desktop::Mate);
    if (backend == QLatin1String("x11"))
        return std::make_unique<vernoa::X11RootWallpaperSetter>();
    if (backend == QLatin1String("sway"))
        return std::make_unique<vernoa::SwayWallpaperSetter>(
            QString::fromLocal8Bit(qgetenv("SWAYSOCK")));
    if (backend == QLatin1String("xfce"))
        return std::make_unique<vernoa::XfconfWallpaperSetter>(QDBusConnection::sessionBus(),
                                                               screenNames);
    if (backend == QLatin1String("plasma5"))
        return std::make_unique<vernoa::PlasmaWallpaperSetter>(
            vernoa::PlasmaWallpaperSetter::PathMode::Alternating, QDBusConnection::sessionBus());
    if (backend == QLatin1String("plasma6"))
        return std::make_unique<vernoa::PlasmaWallpaperSetter>(
            vernoa::PlasmaWallpaperSetter::PathMode::Fixed, QDBusConnection::sessionBus());
    return nullptr;
}

// NAME:X,Y,WxH:PATH; the path may hold colons, the name may not.
std::optional<vernoa::MonitorCanvas> parseMonitor(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^([^:]+):(-?\\d+),(-?\\d+),(\\d+)x(\\d+):(.+)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return vernoa::MonitorCanvas{m.captured(1),
                                 QRect(m.captured(2).toInt(), m.captured(3).toInt(),
                                       m.captured(4).toInt(), m.captured(5).toInt()),
                                 m.captured(6)};
}

vernoa::WallpaperResult applyFilesAndWait(vernoa::WallpaperSetter& setter,
                                          const vernoa::WallpaperFiles& files)
{
    std::optional<vernoa::WallpaperResult> result;
    QEventLoop loop;
    setter.applyFiles(files, [&](const vernoa::WallpaperResult& r) {
        result = r;
        loop.quit();
    });
    if (!result)
        loop.exec();
    return *result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    vernoa::WallpaperFiles files;
    QStringList images;
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--monitor") && i + 1 < args.size()) {
            const std::optional<vernoa::MonitorCanvas> canvas = parseMonitor(args[++i]);
            if (!canvas)
                return 64;
            files.monitors.append(*canvas);
            files.desk |= canvas->geometry;
        } else if (args[i] == QLatin1String("--spanned") && i + 1 < args.size()) {
            files.spanned = args[++i];
        } else {
            images.append(args[i]);
        }
    }
    QStringList screenNames;
    for (const vernoa::MonitorCanvas& canvas : files.monitors)
        screenNames.append(canvas.monitor);
    const std::unique_ptr<vernoa::WallpaperSetter> setter = makeSetter(args[1], screenNames);
    if (!setter || (files.monitors.isEmpty() == images.isEmpty()))
        return 64;
    QTextStream out(stdout);
    int exitCode = 0;
    const auto report = [&](const vernoa::WallpaperResult& result) {
        int code = 1;
        switch (result.code) {
        case vernoa::WallpaperOutcome::Applied:
            out << "applied\n";
            code = 0;
            break;
        case vernoa::WallpaperOutcome::Unsupported:
            out << "unsupported " << vernoa::texts::wallpaperFailure(result) << '\n';
            code = 2;
            break;
        case vernoa::WallpaperOutcome::Failed:
            out << "failed " << vernoa::texts::wallpaperFailure(result) << '\n';
            code = 3;
            break;
        }
        if (exitCode == 0)
            exitCode = code;
    };
    if (!files.monitors.isEmpty()) {
        files.primary = files.monitors.first().path;
        report(applyFilesAndWait(*setter, files));
    }
    for (const QString& image : images)
        report(vernoa::applyAndWait(*setter, image));
    return exitCode;
}
