/*
 * Turns the wallpaper setter's results and the composer's errors into Japanese messages.
 * failureSentence picks the wording from the failure code and fills its placeholders from the
 * result's subjects list and system text. wallpaperFailure appends the failures of any fallbacks,
 * each on its own line. wallpaperNotShown also adds where the picture was saved when the desktop
 * cannot be told at all. The picture, folder and file messages show full paths with native
 * separators, while pictureProblem shows only the file name. Nothing is kept between calls.
 */
#include "WallpaperTexts.h"

#include <QDir>
#include <QFileInfo>

namespace vernoa::texts {

namespace {

// The sentence for one setter's failure, without the fallback's.
QString failureSentence(const WallpaperResult& result)
{
    // A code with fewer subjects than it names still gives its sentence, with a blank where the
    // missing one would be.
    const auto subject = [&result](qsizetype i) {
        // value() returns a default, empty QString for an out-of-range index, where operator[]
        // would not be allowed.
        return result.subjects.value(i);
    };
    // Codes that carry the system's words insert them through this name.
    const QString& system = result.systemText;
    switch (result.failure) {
    case WallpaperFailure::None:
        return {};
    case WallpaperFailure::NoBackend:
        // subject 0 is the saved picture's path, inserted as the setter gave it, without separator
        // conversion.
        return QStringLiteral("このデスクトップでは壁紙を自動で設定できません。画像は %1 "
                              "に保存されています。デスクトップの設定からこのファイルを壁紙に"
                              "指定してください。")
            .arg(subject(0));
    case WallpaperFailure::PictureUnreadable:
        return QStringLiteral("壁紙の画像 %1 を読み込めません: %2").arg(subject(0), system);
    case WallpaperFailure::PictureUnopenable:
        return QStringLiteral("%1 を開けません: %2").arg(subject(0), system);
    case WallpaperFailure::AliasNotMade:
        return QStringLiteral("壁紙の別名ファイル %1 を作れません: %2").arg(subject(0), system);
    case WallpaperFailure::DisplayUnreachable:
        return QStringLiteral("X サーバー %1 に接続できません。").arg(subject(0));
    case WallpaperFailure::NoScreen:
        return QStringLiteral("X サーバーに画面がありません。");
    case WallpaperFailure::DepthUnsupported:
        return QStringLiteral("画面の色深度 %1 ビットには対応していません。").arg(subject(0));
    case WallpaperFailure::AtomsUnavailable:
        return QStringLiteral("X サーバーのアトムを作れません。");
    case WallpaperFailure::RootRefused:
        return QStringLiteral("X サーバーがルートウィンドウの背景の設定を拒否しました"
                              "（エラー %1）。")
            .arg(system);
    case WallpaperFailure::GioMissing:
        return QStringLiteral("GIO を読み込めません: %1").arg(system);
    case WallpaperFailure::SchemaMissing:
        return QStringLiteral("GSettings のスキーマ %1 がインストールされていません。")
            .arg(subject(0));
    case WallpaperFailure::KeyMissing:
        return QStringLiteral("GSettings のスキーマ %1 にキー %2 がありません。")
            .arg(subject(0), subject(1));
    case WallpaperFailure::KeyLocked:
        return QStringLiteral("%1 の %2 は管理者によって変更が禁止されています。")
            .arg(subject(0), subject(1));
    case WallpaperFailure::KeyNotWritten:
        // Same subject order as KeyLocked and KeyNotStored: first what holds the key, then the
        // key.
        return QStringLiteral("%1 の %2 に値を書き込めません。").arg(subject(0), subject(1));
    case WallpaperFailure::KeyNotStored:
        return QStringLiteral("%1 の %2 が保存されませんでした（設定の保存先 dconf "
                              "に接続できない可能性があります）。")
            .arg(subject(0), subject(1));
    case WallpaperFailure::PlasmaBusMissing:
        return QStringLiteral("セッションバス (D-Bus) に接続できないため、plasmashell "
                              "に壁紙を伝えられません。");
    case WallpaperFailure::PlasmaRefused:
        return QStringLiteral("plasmashell が壁紙の設定を受け付けませんでした: %1").arg(system);
    case WallpaperFailure::PlasmaNoDesktop:
        return QStringLiteral("plasmashell にデスクトップがありません。");
    case WallpaperFailure::PcmanfmBusMissing:
        return QStringLiteral("セッションバス (D-Bus) に接続できないため、pcmanfm-qt "
                              "に壁紙を伝えられません。");
    case WallpaperFailure::PcmanfmRefused:
        return QStringLiteral("pcmanfm-qt に壁紙を伝えられません: %1").arg(system);
    case WallpaperFailure::XfconfBusMissing:
        return QStringLiteral("セッションバス (D-Bus) に接続できないため、xfconf "
                              "に壁紙を設定できません。");
    case WallpaperFailure::XfconfRefused:
        return QStringLiteral("xfconf に壁紙を設定できません: %1").arg(system);
    case WallpaperFailure::PortalBusMissing:
        return QStringLiteral("セッションバス (D-Bus) に接続できないため、デスクトップ"
                              "ポータルを使えません。");
    case WallpaperFailure::PortalRefused:
        return QStringLiteral("デスクトップポータルが壁紙の設定を受け付けませんでした: %1")
            .arg(system);
    case WallpaperFailure::PortalNoAnswer:
        return QStringLiteral("デスクトップポータルから返事がありません。");
    case WallpaperFailure::PortalCancelled:
        return QStringLiteral("壁紙の変更はデスクトップで取り消されました。");
    case WallpaperFailure::PortalFailed:
        return QStringLiteral("デスクトップポータルが壁紙を設定できませんでした（許可されて"
                              "いないか、デスクトップ側の失敗です）。");
    case WallpaperFailure::SwayLineBreak:
        // The offending path goes in as subject 0, even though it contains the line break that
        // sway cannot take.
        return QStringLiteral("sway には改行を含むパスの壁紙を設定できません: %1").arg(subject(0));
    case WallpaperFailure::SwayOutputName:
        return QStringLiteral("sway の出力名「%1」に壁紙を設定できません。").arg(subject(0));
    case WallpaperFailure::SwaySocketUnknown:
        return QStringLiteral("sway の IPC ソケット (SWAYSOCK) がわかりません。");
    case WallpaperFailure::SwayUnreachable:
        return QStringLiteral("sway (%1) に接続できません: %2").arg(subject(0), system);
    case WallpaperFailure::SwayNotSent:
        return QStringLiteral("sway に命令を送れません: %1").arg(system);
    case WallpaperFailure::SwayBadReply:
        return QStringLiteral("sway から正しい返事がありません。");
    case WallpaperFailure::SwayRefused:
        return QStringLiteral("sway が壁紙の設定を受け付けませんでした: %1").arg(system);
    case WallpaperFailure::HyprpaperPathUnsayable:
        return QStringLiteral("hyprpaper にはこのファイル名を渡せません（コンマ、$、{}、\\、"
                              "改行などを含むか、長すぎます）: %1")
            .arg(subject(0));
    case WallpaperFailure::HyprpaperMonitorUnsayable:
        return QStringLiteral("hyprpaper にはこのモニター名とファイル名を渡せません（コンマ、$、"
                              "{}、\\、改行などを含むか、長すぎます）: %1, %2")
            .arg(subject(0), subject(1));
    case WallpaperFailure::HyprpaperSocketMissing:
        return QStringLiteral("hyprpaper の IPC ソケットが見つかりません（hyprpaper "
                              "が動いていないか、0.8 以降の新しい形式です）: %1")
            .arg(result.subjects.join(QStringLiteral(", ")));
    case WallpaperFailure::HyprpaperUnreachable:
        return QStringLiteral("hyprpaper (%1) に接続できません: %2").arg(subject(0), system);
    case WallpaperFailure::HyprpaperNoReply:
        return QStringLiteral("hyprpaper から返事がありません: %1").arg(system);
    case WallpaperFailure::HyprpaperRefused:
        return QStringLiteral("hyprpaper が壁紙の設定を受け付けませんでした: %1").arg(system);
    case WallpaperFailure::WindowsFileMissing:
        return QStringLiteral("壁紙のファイル %1 が見つかりません: %2").arg(subject(0), system);
    case WallpaperFailure::WindowsFileIsFolder:
        return QStringLiteral("壁紙のファイル %1 はフォルダーです。").arg(subject(0));
    case WallpaperFailure::WindowsStyleNotWritten:
        return QStringLiteral("壁紙の表示方法をレジストリ (HKEY_CURRENT_USER\\Control "
                              "Panel\\Desktop) に書き込めません: %1")
            .arg(system);
    case WallpaperFailure::WindowsRefused:
        return QStringLiteral("Windows が壁紙 %1 を受け付けませんでした: %2")
            .arg(subject(0), system);
    case WallpaperFailure::ComUnavailable:
        return QStringLiteral("COM を初期化できません: %1").arg(system);
    case WallpaperFailure::PerMonitorUnavailable:
        return QStringLiteral(
                   "モニターごとの壁紙を設定する機能 (IDesktopWallpaper) を使えません: %1")
            .arg(system);
    case WallpaperFailure::MonitorsUnlisted:
        return QStringLiteral("モニターの一覧を取得できません: %1").arg(system);
    case WallpaperFailure::MonitorsMismatch:
        // The two counts arrive as subject texts: the desktop's count first, then the count when
        // the canvas was made.
        return QStringLiteral("デスクトップのモニター (%1 台) が壁紙を作ったときのモニター (%2 "
                              "台) と一致しません。")
            .arg(subject(0), subject(1));
    case WallpaperFailure::PositionRefused:
        return QStringLiteral("壁紙の表示方法を設定できません: %1").arg(system);
    case WallpaperFailure::MonitorRefused:
        // Three placeholders are filled in one pass, so no subject is re-expanded by a later one.
        return QStringLiteral("Windows がモニター %1 の壁紙 %2 を受け付けませんでした: %3")
            .arg(subject(0), subject(1), system);
    }
    // Reached only for a failure value outside the listed enumerators.
    return {};
}

} // namespace

QString wallpaperFailure(const WallpaperResult& result)
{
    // A successful result gives an empty text, and its fallback is not looked at.
    if (result.ok())
        return {};
    QString text = failureSentence(result);
    // A fallback is added only when present and itself failed. Its text comes from a recursive
    // call, so each failed fallback in a chain adds a line "\n<backend>: <sentence>", and the
    // chain stops at the first fallback that succeeded.
    if (result.fallback && !result.fallback->ok())
        text += QLatin1Char('\n') + result.fallback->backend + QStringLiteral(": ") +
                wallpaperFailure(*result.fallback);
    return text;
}

QString wallpaperNotShown(const WallpaperResult& result, const QString& savedPath)
{
    QString text = wallpaperFailure(result);
    // Only an Unsupported result adds the saved path; other failures leave the text as
    // wallpaperFailure gave it.
    if (result.code == WallpaperOutcome::Unsupported)
        text +=
            QStringLiteral("\n壁紙は %1 に保存しました。").arg(QDir::toNativeSeparators(savedPath));
    return text;
}

QString noWallpaperSetter(const QString& savedPath)
{
    return QStringLiteral("この環境では壁紙を設定できません。壁紙は %1 に保存しました。")
        .arg(QDir::toNativeSeparators(savedPath));
}

QString pictureProblem(PictureProblem problem, const QString& path)
{
    QString reason;
    // Each problem sets only the reason line; None returns at once, so no file name is ever shown
    // for it.
    switch (problem) {
    case PictureProblem::None:
        return {};
    case PictureProblem::Missing:
        reason = QStringLiteral("ファイルが見つかりません。");
        break;
    case PictureProblem::CannotOpen:
        reason = QStringLiteral("ファイルを開けません。");
        break;
    case PictureProblem::Empty:
        reason = QStringLiteral("ファイルが空です。");
        break;
    case PictureProblem::NotAPicture:
        reason = QStringLiteral("画像ではないか、対応していない形式です。");
        break;
    case PictureProblem::Damaged:
        reason = QStringLiteral("画像のデータが壊れています。");
        break;
    case PictureProblem::Truncated:
        reason = QStringLiteral("ファイルが途中で切れています。");
        break;
    case PictureProblem::ZeroSize:
        reason = QStringLiteral("画像の幅または高さが 0 です。");
        break;
    case PictureProblem::TooLarge:
        reason = QStringLiteral("画像が大きすぎます。");
        break;
    }
    // QFileInfo::fileName keeps only the last path component: "pics/a.jpg" shows as "a.jpg".
    return QStringLiteral("画像を読み込めません: %1\n%2").arg(QFileInfo(path).fileName(), reason);
}

QString noScreenSize()
{
    return QStringLiteral("画面の大きさを取得できないため、壁紙を作れません。");
}

QString compositionError(const CompositionError& error)
{
    // A missing screen size takes precedence; the picture problem is used only when the size was
    // known.
    if (error.noScreenSize)
        return noScreenSize();
    return pictureProblem(error.problem, error.picture);
}

QString pictureMissing(const QString& path)
{
    // The full path is shown with native separators, unlike pictureProblem, which shows only the
    // name.
    return QStringLiteral("画像 %1 が見つかりません。").arg(QDir::toNativeSeparators(path));
}

QString folderMissing(const QString& folder)
{
    return QStringLiteral("フォルダ %1 が見つかりません。").arg(QDir::toNativeSeparators(folder));
}

QString wallpaperNotSaved(const QString& path, const QString& systemText)
{
    // The path is converted to native separators, and the system text is appended unchanged after
    // the colon.
    return QStringLiteral("壁紙ファイル %1 を保存できません: %2")
        .arg(QDir::toNativeSeparators(path), systemText);
}

QString wallpaperNotCreated(const QString& path, const QString& systemText)
{
    return QStringLiteral("壁紙ファイル %1 を作成できません: %2")
        .arg(QDir::toNativeSeparators(path), systemText);
}

} // namespace vernoa::texts
