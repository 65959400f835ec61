#include "PlasmaWallpaperSetter.h"

#include "WallpaperAlias.h"

#include <QDBusMessage>
#include <QLoggingCategory>
#include <QUrl>

#include <vector>

namespace vernoa {

Q_LOGGING_CATEGORY(lcKde, "vernoa.platform.kde", QtWarningMsg)

PlasmaWallpaperSetter::PlasmaWallpaperSetter(PathMode mode, const QDBusConnection& bus)
    : m_mode(mode), m_bus(bus)
{
}

QString PlasmaWallpaperSetter::backendName() const
{
    return m_mode == PathMode::Fixed ? QStringLiteral("KDE Plasma 6")
                                     : QStringLiteral("KDE Plasma");
}

QString PlasmaWallpaperSetter::javaScriptString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\'':
            out += QLatin1String("\\'");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20 || u >= 0x7f) {
                out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString PlasmaWallpaperSetter::script(const QString& imagePath)
{
    const QString url = QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded);
    // Every desktop (one per screen and activity) switches to the image plugin, which also
    // stops a slideshow, as KDE's own plasma-apply-wallpaperimage does. The number of desktops
    // is printed: evaluateScript returns it, and 0 means nothing was set.
    return QStringLiteral("var url = %1;\n"
                          "var ds = desktops();\n"
                          "for (var i = 0; i < ds.length; i++) {\n"
                          "    var d = ds[i];\n"
                          "    d.wallpaperPlugin = \"org.kde.image\";\n"
                          "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", "
                          "\"General\"];\n"
                          "    d.writeConfig(\"Image\", url);\n"
                          "    d.writeConfig(\"FillMode\", %2);\n"
                          "}\n"
                          "print(ds.length);\n")
        // One arg() call for both: chained calls would read the URL's own percent escapes
        // ("%20", "%0A") as further placeholders.
        .arg(javaScriptString(url), QString::number(kFillModeCrop));
}

QString PlasmaWallpaperSetter::script(const QList<MonitorCanvas>& canvases)
{
    // Each desktop shows the canvas of its screen, found by the screen's place and size (the
    // desk's coordinates, as the canvases have them), else by its place alone. On Wayland
    // Plasma gives places and sizes in logical pixels, which differ from the canvases' physical
    // ones on a scaled screen: then the screen that comes n-th from the left (and top) gets the
    // canvas that does, when there are as many screens as canvases. A desktop on no screen, or
    // on one the canvases do not know, shows the primary's (the first).
    QString list;
    for (const MonitorCanvas& canvas : canvases) {
        const QRect& g = canvas.geometry;
        list += QStringLiteral("    {x: %1, y: %2, w: %3, h: %4, url: ")
                    .arg(g.x())
                    .arg(g.y())
                    .arg(g.width())
                    .arg(g.height()) +
                javaScriptString(QUrl::fromLocalFile(canvas.path).toString(QUrl::FullyEncoded)) +
                QStringLiteral("},\n");
    }
    return QStringLiteral("var canvases = [\n") + list +
           QStringLiteral(
               "];\n"
               "function canvasOf(screen) {\n"
               "    if (screen < 0)\n"
               "        return canvases[0].url;\n"
               "    var g = screenGeometry(screen);\n"
               "    for (var i = 0; i < canvases.length; i++) {\n"
               "        var c = canvases[i];\n"
               "        if (c.x == g.x && c.y == g.y && c.w == g.width && c.h == g.height)\n"
               "            return c.url;\n"
               "    }\n"
               "    for (var i = 0; i < canvases.length; i++) {\n"
               "        if (canvases[i].x == g.x && canvases[i].y == g.y)\n"
               "            return canvases[i].url;\n"
               "    }\n"
               "    if (typeof screenCount == \"number\" && screenCount == canvases.length) {\n"
               "        var before = function (a, b) {\n"
               "            return a.x < b.x || (a.x == b.x && a.y < b.y);\n"
               "        };\n"
               "        var rank = 0;\n"
               "        for (var s = 0; s < screenCount; s++) {\n"
               "            var o = screenGeometry(s);\n"
               "            if (before({x: o.x, y: o.y}, {x: g.x, y: g.y}))\n"
               "                rank++;\n"
               "        }\n"
               "        for (var i = 0; i < canvases.length; i++) {\n"
               "            var n = 0;\n"
               "            for (var j = 0; j < canvases.length; j++) {\n"
               "                if (before(canvases[j], canvases[i]))\n"
               "                    n++;\n"
               "            }\n"
               "            if (n == rank)\n"
               "                return canvases[i].url;\n"
               "        }\n"
               "    }\n"
               "    return canvases[0].url;\n"
               "}\n"
               "var ds = desktops();\n"
               "for (var i = 0; i < ds.length; i++) {\n"
               "    var d = ds[i];\n"
               "    d.wallpaperPlugin = \"org.kde.image\";\n"
               "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
               "    d.writeConfig(\"Image\", canvasOf(d.screen));\n"
               "    d.writeConfig(\"FillMode\", ") +
           QString::number(kFillModeCrop) +
           QStringLiteral(");\n"
                          "}\n"
                          "print(ds.length);\n");
}

void PlasmaWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    WallpaperFiles files;
    files.primary = imagePath;
    files.monitors = {{QString(), QRect(), imagePath}};
    send(files, std::move(done));
}

void PlasmaWallpaperSetter::applyFiles(const WallpaperFiles& files, Completion done)
{
    if (!files.severalMonitors())
        return apply(files.primary, std::move(done));
    send(files, std::move(done));
}

void PlasmaWallpaperSetter::send(const WallpaperFiles& files, Completion done)
{
    const QString name = backendName();
    if (!m_bus.isConnected()) {
        return done(WallpaperResult::failed(name, WallpaperFailure::PlasmaBusMissing));
    }

    // Plasma 5: each canvas under a path of its own that changes every time.
    std::vector<WallpaperAlias> aliases;
    QList<MonitorCanvas> targets = files.monitors;
    const auto discardAll = [&aliases] {
        for (WallpaperAlias& alias : aliases)
            alias.discard();
    };
    if (m_mode == PathMode::Alternating) {
        aliases.reserve(size_t(targets.size()));
        for (MonitorCanvas& target : targets) {
            WallpaperAlias& alias = aliases.emplace_back(target.path);
            QString failedPath;
            QString error;
            if (!alias.prepare(&failedPath, &error)) {
                aliases.pop_back();
                discardAll();
                return done(WallpaperResult::failed(name, WallpaperFailure::AliasNotMade,
                                                    {failedPath}, error));
            }
            target.path = alias.path();
        }
    }

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << (targets.size() > 1 ? script(targets) : script(targets.constFirst().path));
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        discardAll();
        qCWarning(lcKde) << "evaluateScript failed:" << reply.errorName() << reply.errorMessage();
        // "Widgets are locked" and the KIOSK refusal arrive here, in Plasma's own words.
        return done(WallpaperResult::failed(name, WallpaperFailure::PlasmaRefused, {},
                                            reply.errorMessage().isEmpty() ? reply.errorName()
                                                                           : reply.errorMessage()));
    }
    const QString output =
        reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
    if (output.trimmed() == QLatin1String("0")) {
        discardAll();
        return done(WallpaperResult::failed(name, WallpaperFailure::PlasmaNoDesktop));
    }
    for (WallpaperAlias& alias : aliases)
        alias.commit();
    qCDebug(lcKde) << "set" << targets.size() << "canvases";
    done(WallpaperResult::applied(name, true));
}

} // namespace vernoa
