#include "NoWallpaperSetter.h"

#include <QDir>

namespace vernoa {

QString NoWallpaperSetter::backendName() const
{
    return QStringLiteral("なし");
}

void NoWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    done(WallpaperResult::unsupported(
        backendName(),
        QStringLiteral("このデスクトップでは壁紙を自動で設定できません。画像は %1 "
                       "に保存されています。デスクトップの設定からこのファイルを壁紙に"
                       "指定してください。")
            .arg(QDir::toNativeSeparators(imagePath))));
}

} // namespace vernoa
