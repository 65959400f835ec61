#include "AppTexts.h"

#include <QDir>

namespace vernoa::texts {

QString programTitle()
{
    return QStringLiteral("ヴェルノア");
}

QString settingsUnreadable(const QString& path, const QString& systemText)
{
    return QStringLiteral("設定ファイル %1 を読めません: %2").arg(path, systemText);
}

QString settingsNotOverwritten(const QString& path)
{
    return QStringLiteral("設定ファイル %1 を読めなかったため、上書きしません。").arg(path);
}

QString settingsNotSaved(const QString& path, const QString& systemText)
{
    return QStringLiteral("設定ファイル %1 を保存できません: %2").arg(path, systemText);
}

QString programFolderUnusable(const QString& programFolder, const QString& usedFolder)
{
    return QStringLiteral("プログラムのフォルダ %1 は、名前に扱えない文字を含むため使えません。"
                          "設定と壁紙は %2 に保存します。")
        .arg(QDir::toNativeSeparators(programFolder), QDir::toNativeSeparators(usedFolder));
}

} // namespace vernoa::texts
