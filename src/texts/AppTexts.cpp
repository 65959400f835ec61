/*
 * Builds the program's fixed Japanese titles and messages as QStrings, filling their placeholders
 * with the numbers, paths and system texts the caller passes. Each function keeps no state and can
 * be called in any order. Folder paths are converted to the platform's native separators before
 * they are shown, while settings-file paths go in exactly as given. folderProblem passes the
 * missing-folder case to folderMissing from the wallpaper texts, so that case is worded the same
 * in both places.
 */
#include "AppTexts.h"

#include "WallpaperTexts.h"

#include <QDir>

namespace vernoa::texts {

QString programTitle()
{
    return QStringLiteral("ヴェルノア");
}

QString errorTitle()
{
    return QStringLiteral("エラー");
}

QString quitQuestion()
{
    return QStringLiteral("終了しますか？");
}

QString resolutionLine(int width, int height, int depth)
{
    // The chained arg() calls fill %1, %2 and %3 in turn, so width, height and depth must be
    // passed in that order.
    return QStringLiteral("現在の解像度 : %1X%2   %3ビット").arg(width).arg(height).arg(depth);
}

QString fileListToolTip()
{
    return QStringLiteral("壁紙の一覧です。\nクリックすると、プレビューを表示します。\n"
                          "ダブルクリックすると、その壁紙に壁紙を変更します。");
}

QString awaitedFolderNotice(const QString& folder)
{
    return QStringLiteral("壁紙のフォルダ %1 が見つかりません。\n"
                          "フォルダが使えるようになると、その壁紙を使います。")
        .arg(QDir::toNativeSeparators(folder));
}

QString folderProblem(const FolderBrowser::Problem& problem)
{
    // Kind::None returns an empty text, which is how "the folder opened" is told apart from a
    // problem.
    switch (problem.kind) {
    case FolderBrowser::Problem::Kind::None:
        return {};
    case FolderBrowser::Problem::Kind::Missing:
        // Reusing folderMissing keeps this message the same as the one shown when the picture
        // folder disappears.
        return folderMissing(problem.folder);
    case FolderBrowser::Problem::Kind::Unreadable:
        return QStringLiteral("フォルダ %1 を読めません。")
            .arg(QDir::toNativeSeparators(problem.folder));
    }
    // Reached only when kind holds a value outside the listed enumerators.
    return {};
}

QString deviceNotReady()
{
    return QStringLiteral("デバイスの準備ができていません");
}

QString settingsPartlyNotSaved(const QStringList& keys)
{
    return QStringLiteral("設定の一部を保存できませんでした: %1")
        .arg(keys.join(QStringLiteral(", ")));
}

QString loginStartFailed(bool on, const QString& where, const QString& systemText)
{
    QString message = on ? QStringLiteral("ログイン時に起動するよう設定できませんでした。")
                         : QStringLiteral("ログイン時の起動を取り消せませんでした。");
    // The location and the system text each get their own line, and only when non-empty; with both
    // empty the message is the single sentence.
    if (!where.isEmpty())
        message += QLatin1Char('\n') + where;
    if (!systemText.isEmpty())
        message += QLatin1Char('\n') + systemText;
    return message;
}

QString settingsUnreadable(const QString& path, const QString& systemText)
{
    // The two-argument arg() replaces %1 and %2 in one pass, so a path that itself contains "%2"
    // is not substituted a second time.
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
    // Both folders are shown with native separators, filled in one pass.
    return QStringLiteral("プログラムのフォルダ %1 は、名前に扱えない文字を含むため使えません。"
                          "設定と壁紙は %2 に保存します。")
        .arg(QDir::toNativeSeparators(programFolder), QDir::toNativeSeparators(usedFolder));
}

} // namespace vernoa::texts
