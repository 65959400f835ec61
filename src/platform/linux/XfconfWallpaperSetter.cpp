/*
 * Sets xfdesktop's backdrop through xfconf over D-Bus, with blocking calls. apply and applyFiles
 * both end in write, which takes the screens to cover and a function that picks the picture for a
 * monitor's name. write reads every existing /backdrop property and adds a last-image key for each
 * screen on each workspace. It then sets each image key to its monitor's picture and each
 * backdrop's image-style to zoomed, stopping at the first refusal. The completion is called once
 * on every path, before the method returns.
 */
#include "XfconfWallpaperSetter.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace vernoa {

Q_LOGGING_CATEGORY(lcXfce, "vernoa.platform.xfce", QtWarningMsg)

namespace {
const QString kChannel = QStringLiteral("xfce4-desktop");

QDBusMessage xfconfCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"),
                                          QStringLiteral("/org/xfce/Xfconf"),
                                          QStringLiteral("org.xfce.Xfconf"), method);
}

// A value that arrives wrapped in a QDBusVariant is opened to its inner value, so toInt and toBool
// see the real type; anything else is returned unchanged.
QVariant unwrap(const QVariant& v)
{
    return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}
} // namespace

XfconfWallpaperSetter::XfconfWallpaperSetter(const QDBusConnection& bus, QStringList screenNames)
    : m_bus(bus), m_screenNames(std::move(screenNames))
{
}

void XfconfWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    // The lambda holds imagePath by reference; write calls it only before it returns, while the
    // reference still lives.
    write(
        m_screenNames, [&imagePath](const QString&) { return imagePath; }, std::move(done));
}

void XfconfWallpaperSetter::applyFiles(const WallpaperFiles& files, Completion done)
{
    // With one monitor this is the same as apply with the primary picture.
    if (!files.severalMonitors())
        return apply(files.primary, std::move(done));
    QStringList screens;
    QHash<QString, QString> canvasOf; // by the name xfdesktop gives the monitor
    for (const MonitorCanvas& canvas : files.monitors) {
        screens << canvas.monitor;
        // Keyed by monitorId so the lookup matches the name taken from the property keys, e.g.
        // "HDMI 1" becomes "HDMI1".
        canvasOf.insert(monitorId(canvas.monitor), canvas.path);
    }
    // A backdrop of a monitor that is not connected now (or one named by its index) shows the
    // primary's canvas, as with one monitor.
    write(
        screens, [&](const QString& monitor) { return canvasOf.value(monitor, files.primary); },
        std::move(done));
}

QString XfconfWallpaperSetter::monitorId(const QString& screenName)
{
    return QString(screenName).remove(QLatin1Char(' '));
}

void XfconfWallpaperSetter::write(const QStringList& screenNames, const PathFor& pathFor,
                                  Completion done)
{
    const QString name = backendName();
    // The failure text is the error message, or the error name when the message is empty.
    const auto dbusFailure = [&](const QDBusMessage& reply) {
        qCWarning(lcXfce) << reply.errorName() << reply.errorMessage();
        return WallpaperResult::failed(name, WallpaperFailure::XfconfRefused, {},
                                       reply.errorMessage().isEmpty() ? reply.errorName()
                                                                      : reply.errorMessage());
    };
    if (!m_bus.isConnected()) {
        return done(WallpaperResult::failed(name, WallpaperFailure::XfconfBusMissing));
    }

    QDBusMessage getAll = xfconfCall(QStringLiteral("GetAllProperties"));
    getAll << kChannel << QStringLiteral("/backdrop");
    const QDBusMessage all = m_bus.call(getAll);
    QVariantMap existing;
    // The reply's first argument is a map from property name to value, extracted from the
    // QDBusArgument into existing.
    if (all.type() == QDBusMessage::ReplyMessage && !all.arguments().isEmpty()) {
        const QDBusArgument arg = all.arguments().constFirst().value<QDBusArgument>();
        arg >> existing;
    } else if (all.errorName() != QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound") &&
               all.errorName() != QLatin1String("org.xfce.Xfconf.Error.ChannelNotFound")) {
        // PropertyNotFound is a fresh profile; anything else means xfconf is not there.
        return done(dbusFailure(all));
    }

    QSet<QString> imageKeys;
    QSet<QString> prefixes;
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        if (it.key().endsWith(QLatin1String("/last-image"))) {
            imageKeys << it.key();
            // Chopping the suffix leaves the backdrop's prefix, so that backdrop also gets its
            // image-style below; image-path keys add no prefix.
            prefixes << it.key().chopped(int(qstrlen("/last-image")));
        } else if (it.key().endsWith(QLatin1String("/image-path"))) {
            // The name before Xfce 4.12; harmless to keep in step.
            imageKeys << it.key();
        }
    }

    // Every connected screen on every workspace, so a new monitor or a fresh profile shows it
    // too. With one backdrop for all workspaces, xfdesktop reads that workspace's keys.
    int workspaces = kDefaultWorkspaces;
    QDBusMessage getCount = xfconfCall(QStringLiteral("GetProperty"));
    getCount << QStringLiteral("xfwm4") << QStringLiteral("/general/workspace_count");
    const QDBusMessage count = m_bus.call(getCount);
    if (count.type() == QDBusMessage::ReplyMessage && !count.arguments().isEmpty())
        workspaces = std::clamp(unwrap(count.arguments().constFirst()).toInt(), 1, 64);
    QList<int> workspaceNumbers;
    for (int w = 0; w < workspaces; ++w)
        workspaceNumbers << w;
    // In single-workspace mode that workspace's number is added even if it lies outside the
    // counted range; a repeated number collapses in the sets.
    if (unwrap(existing.value(QStringLiteral("/backdrop/single-workspace-mode"))).toBool())
        workspaceNumbers
            << unwrap(existing.value(QStringLiteral("/backdrop/single-workspace-number"))).toInt();
    // Without screen names, monitor "0" (the index form) is written.
    const QStringList screens =
        screenNames.isEmpty() ? QStringList{QStringLiteral("0")} : screenNames;
    for (const QString& screen : screens) {
        for (int w : std::as_const(workspaceNumbers)) {
            // E.g. screen "DP-1" on workspace 2 gives /backdrop/screen0/monitorDP-1/workspace2.
            const QString prefix = QStringLiteral("/backdrop/screen0/monitor") + monitorId(screen) +
                                   QStringLiteral("/workspace") + QString::number(w);
            prefixes << prefix;
            imageKeys << prefix + QStringLiteral("/last-image");
        }
    }

    // Sorting gives a fixed order of calls, since a QSet has no defined order.
    QStringList sortedKeys(imageKeys.cbegin(), imageKeys.cend());
    std::sort(sortedKeys.begin(), sortedKeys.end());
    QStringList sortedPrefixes(prefixes.cbegin(), prefixes.cend());
    std::sort(sortedPrefixes.begin(), sortedPrefixes.end());

    const auto set = [&](const QString& property, const QVariant& value) {
        QDBusMessage msg = xfconfCall(QStringLiteral("SetProperty"));
        msg << kChannel << property << QVariant::fromValue(QDBusVariant(value));
        return m_bus.call(msg);
    };
    // Never blank the property first to force a reload: xfdesktop 4.20 misbehaves on that,
    // and the replaced file already makes it reload.
    // /backdrop/screen0/monitor<name>/…: the monitor's own canvas.
    static const QRegularExpression monitorOfKey(
        QStringLiteral("^/backdrop/screen[0-9]+/monitor([^/]+)/"));
    for (const QString& key : std::as_const(sortedKeys)) {
        // Group 1 is the monitor's name; for a key without one it is empty, and applyFiles then
        // falls back to the primary picture.
        const QDBusMessage reply = set(key, pathFor(monitorOfKey.match(key).captured(1)));
        if (reply.type() != QDBusMessage::ReplyMessage)
            return done(dbusFailure(reply));
    }
    // Image styles follow all images; a refusal here leaves the images already set.
    for (const QString& prefix : std::as_const(sortedPrefixes)) {
        const QDBusMessage reply =
            set(prefix + QStringLiteral("/image-style"), QVariant(int(kImageStyleZoomed)));
        if (reply.type() != QDBusMessage::ReplyMessage)
            return done(dbusFailure(reply));
    }
    qCDebug(lcXfce) << "set" << sortedKeys.size() << "backdrops";
    done(WallpaperResult::applied(name, true));
}

} // namespace vernoa
