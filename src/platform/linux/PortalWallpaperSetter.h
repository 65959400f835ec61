#pragma once

#include "platform/WallpaperSetter.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace vernoa {

// The desktop portal's Wallpaper interface (org.freedesktop.portal.Wallpaper.SetWallpaperFile):
// the file is passed as an open descriptor and the desktop's portal backend copies it, so
// every call shows the current content. The answer arrives later as a Request.Response signal,
// possibly after the desktop asked the user for permission the first time.
//
// Used where the desktop is otherwise unknown (Deepin, a Wayland compositor with a portal) and
// as the fallback when a desktop's own backend fails.
class PortalWallpaperSetter : public QObject, public WallpaperSetter
{
    Q_OBJECT
public:
    explicit PortalWallpaperSetter(const QDBusConnection& bus, QObject* parent = nullptr);
    ~PortalWallpaperSetter() override;

    QString backendName() const override { return QStringLiteral("デスクトップポータル"); }
    bool persistsAcrossRestart() const override { return true; }
    void apply(const QString& imagePath, Completion done) override;

    // The options sent with every request (besides its handle_token).
    static QVariantMap options();
    // The request object the portal will use for this connection and token.
    static QString requestPath(const QString& uniqueName, const QString& token);

    // How long to wait for the answer; the user may be looking at a permission dialog.
    void setResponseTimeout(int ms) { m_timeoutMs = ms; }

private:
    QDBusConnection m_bus;
    int m_timeoutMs = 5 * 60 * 1000;
};

} // namespace vernoa
