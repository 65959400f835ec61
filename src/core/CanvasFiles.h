#pragma once

#include "ProgramFolder.h"
#include "platform/DisplayQuery.h"
#include "platform/WallpaperSetter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vernoa {

// The files a change writes into the program folder, one canvas per monitor:
//   WallPaper.bmp            the primary monitor's canvas, as with one monitor
//   WallPaper@<name>.bmp     each other monitor's canvas; <name> is the monitor's name with every
//                            character outside A-Z, a-z, 0-9, '_' and '-' made '_' (a monitor
//                            without a name is called by its place in the list, 2 for the
//                            first after the primary); names that clash get _2, _3, … in the
//                            monitors' order
//   WallPaper-spanned.bmp    one canvas over every monitor's bounding box
// With one monitor only WallPaper.bmp.
WallpaperFiles canvasFiles(const ProgramFolder& folder, const QList<Monitor>& monitors);

// The name a monitor's canvas file is known by, "WallPaper@" and ".bmp" aside.
QString canvasFileTag(const QString& monitorName);

// Removes the canvases of monitors that are not in `kept`: files of the program folder named
// WallPaper@<name>.bmp exactly, with the names a desktop was handed them under
// (WallPaper@<name>~A.bmp and ~B.bmp, see WallpaperAlias), and WallPaper-spanned.bmp when
// `kept` has none. Nothing else in the folder is touched. Returns the names of the files
// removed.
QStringList removeStaleCanvasFiles(const QString& folder, const WallpaperFiles& kept);

} // namespace vernoa
