/*
 * Sets the wallpaper through PCManFM's setWallpaper D-Bus method, passing an alias path made by
 * WallpaperAlias together with mode(). The order is: check the bus, prepare the alias, make the
 * synchronous call, then discard the alias on failure or commit it on success. Every path ends by
 * calling done exactly once.
 */
#include "PcmanfmWallpaperSetter.h"

#include "WallpaperAlias.h"

#include <QDBusMessage>
#include <QLoggingCategory>

namespace vernoa {

Q_LOGGING_CATEGORY(lcLxqt, "vernoa.platform.lxqt", QtWarningMsg)

PcmanfmWallpaperSetter::PcmanfmWallpaperSetter(const QDBusConnection& bus) : m_bus(bus) {}

void PcmanfmWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    const QString name = backendName();
    if (!m_bus.isConnected()) {
        // Returns before any alias is made, so there is nothing to discard.
        return done(WallpaperResult::failed(name, WallpaperFailure::PcmanfmBusMissing));
    }
    WallpaperAlias alias(imagePath);
    QString failedPath;
    QString error;
    if (!alias.prepare(&failedPath, &error))
        return done(
            WallpaperResult::failed(name, WallpaperFailure::AliasNotMade, {failedPath}, error));

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.pcmanfm.PCManFM"), QStringLiteral("/Application"),
        QStringLiteral("org.pcmanfm.Application"), QStringLiteral("setWallpaper"));
    call << alias.path() << mode();
    // A blocking call with the connection's default timeout.
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // The alias is discarded before the failure is reported.
        alias.discard();
        qCWarning(lcLxqt) << "setWallpaper failed:" << reply.errorName() << reply.errorMessage();
        return done(WallpaperResult::failed(name, WallpaperFailure::PcmanfmRefused, {},
                                            reply.errorMessage().isEmpty() ? reply.errorName()
                                                                           : reply.errorMessage()));
    }
    // The alias is committed only after PCManFM has accepted the path.
    alias.commit();
    qCDebug(lcLxqt) << "set" << alias.path();
    done(WallpaperResult::applied(name, persistsAcrossRestart()));
}

} // namespace vernoa
