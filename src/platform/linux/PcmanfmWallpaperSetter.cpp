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
        return done(WallpaperResult::failed(
            name, QStringLiteral("セッションバス (D-Bus) に接続できないため、pcmanfm-qt "
                                 "に壁紙を伝えられません。")));
    }
    WallpaperAlias alias(imagePath);
    QString error;
    if (!alias.prepare(&error))
        return done(WallpaperResult::failed(name, error));

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.pcmanfm.PCManFM"), QStringLiteral("/Application"),
        QStringLiteral("org.pcmanfm.Application"), QStringLiteral("setWallpaper"));
    call << alias.path() << mode();
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        alias.discard();
        qCWarning(lcLxqt) << "setWallpaper failed:" << reply.errorName() << reply.errorMessage();
        return done(WallpaperResult::failed(
            name,
            QStringLiteral("pcmanfm-qt に壁紙を伝えられません: %1")
                .arg(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage())));
    }
    alias.commit();
    qCDebug(lcLxqt) << "set" << alias.path();
    done(WallpaperResult::applied(name, persistsAcrossRestart()));
}

} // namespace vernoa
