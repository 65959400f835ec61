#include "PlasmaWallpaperSetter.h"

#include "WallpaperAlias.h"

#include <QDBusMessage>
#include <QLoggingCategory>
#include <QUrl>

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

void PlasmaWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    const QString name = backendName();
    if (!m_bus.isConnected()) {
        return done(WallpaperResult::failed(
            name, QStringLiteral("セッションバス (D-Bus) に接続できないため、plasmashell "
                                 "に壁紙を伝えられません。")));
    }

    WallpaperAlias alias(imagePath);
    QString target = imagePath;
    if (m_mode == PathMode::Alternating) {
        QString error;
        if (!alias.prepare(&error))
            return done(WallpaperResult::failed(name, error));
        target = alias.path();
    }

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script(target);
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        alias.discard();
        qCWarning(lcKde) << "evaluateScript failed:" << reply.errorName() << reply.errorMessage();
        // "Widgets are locked" and the KIOSK refusal arrive here, in Plasma's own words.
        return done(WallpaperResult::failed(
            name,
            QStringLiteral("plasmashell が壁紙の設定を受け付けませんでした: %1")
                .arg(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage())));
    }
    const QString output =
        reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
    if (output.trimmed() == QLatin1String("0")) {
        alias.discard();
        return done(WallpaperResult::failed(
            name, QStringLiteral("plasmashell にデスクトップがありません。")));
    }
    alias.commit();
    qCDebug(lcKde) << "set" << target;
    done(WallpaperResult::applied(name, true));
}

} // namespace vernoa
