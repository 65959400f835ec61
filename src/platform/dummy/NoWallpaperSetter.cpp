/*
 * Reports every apply() as unsupported with NoBackend and names the picture's path in native
 * separators, so the user can find the file.
 */
#include "NoWallpaperSetter.h"

#include <QDir>

namespace vernoa {

QString NoWallpaperSetter::backendName() const
{
    return QStringLiteral("なし");
}

void NoWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    done(WallpaperResult::unsupported(backendName(), WallpaperFailure::NoBackend,
                                      {QDir::toNativeSeparators(imagePath)}));
}

} // namespace vernoa
