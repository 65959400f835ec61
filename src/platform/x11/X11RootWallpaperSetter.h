#pragma once

#include "platform/WallpaperSetter.h"

#include <QByteArray>

class QImage;

namespace vernoa {

// Window managers without a desktop of their own (Openbox, i3, Fluxbox, …) show the X root
// window. Its background becomes a new pixmap with our picture, published in _XROOTPMAP_ID and
// ESETROOT_PMAP_ID so compositors and pseudo-transparent terminals use it too, the way feh and
// hsetroot do it:
//
// - on a short-lived connection of its own, never Qt's: the pixmap has to outlive this
//   connection (RetainPermanent), which on Qt's connection would keep every window of the
//   program alive after it quits;
// - the previous setter's pixmap is freed with KillClient when both properties name it (the
//   same rule as feh and hsetroot; a pixmap published by a running desktop differs between
//   the two and is left alone);
// - one picture (apply) goes 1:1, centred, on the monitor it was composed for (the primary
//   one), and fitted, aspect kept, on every other monitor; a canvas for each monitor
//   (applyFiles) goes 1:1 on its own monitor; the rest is black.
//
// The pixels are uploaded by us every time, so the fixed name needs nothing more. X forgets the
// root pixmap when the server restarts: the caller applies it again at start-up.
class X11RootWallpaperSetter : public WallpaperSetter
{
public:
    // displayName: as for XOpenDisplay; empty for $DISPLAY.
    explicit X11RootWallpaperSetter(QByteArray displayName = {});

    QString backendName() const override { return QStringLiteral("X11 ルートウィンドウ"); }
    bool persistsAcrossRestart() const override { return false; }
    void apply(const QString& imagePath, Completion done) override;
    // With several monitors, each monitor's canvas on that monitor's part of the root window.
    void applyFiles(const WallpaperFiles& files, Completion done) override;

    // Sets an image already in memory.
    WallpaperResult applyImage(const QImage& image);

private:
    QByteArray m_displayName;
};

} // namespace vernoa
