#pragma once

#include "platform/WallpaperSetter.h"
#include "wallpaper/CanvasComposer.h"

#include <QString>

// The wallpaper's messages: why a picture could not be read, composed, written or shown.
namespace vernoa::texts {

// Why the desktop did not show the wallpaper, from the setter's code, what it was about and the
// system's own words; empty when it did. Where a second way was tried after the desktop's own
// and failed too, its backend and reason follow on a line of their own.
QString wallpaperFailure(const WallpaperResult& result);

// The same, and for a desktop that cannot be told at all, where the picture was saved, so the
// user can set it by hand.
QString wallpaperNotShown(const WallpaperResult& result, const QString& savedPath);

// No way to set a wallpaper in this environment; the picture was saved at `savedPath`.
QString noWallpaperSetter(const QString& savedPath);

// "画像を読み込めません: <file name>" and why on a second line; empty for PictureProblem::None.
QString pictureProblem(PictureProblem problem, const QString& path);

// The canvas could not be made because the screen's size is unknown.
QString noScreenSize();

// Why a composition made no canvas: noScreenSize() or pictureProblem(); empty when it did.
QString compositionError(const CompositionError& error);

// The picture chosen for a change is no longer there.
QString pictureMissing(const QString& path);

// The picture folder went away.
QString folderMissing(const QString& folder);

// WallPaper.bmp (or a monitor's canvas) could not be written, with the system's words.
QString wallpaperNotSaved(const QString& path, const QString& systemText);

// The first WallPaper.bmp could not be made, with the system's words.
QString wallpaperNotCreated(const QString& path, const QString& systemText);

} // namespace vernoa::texts
