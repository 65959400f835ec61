/*
 * Checks the Japanese messages that the texts module makes for failed wallpaper setting,
 * unreadable pictures and the change command. A table pairs each failure code with its subjects,
 * the system's text and the expected sentence. Each row is run through WallpaperResult::failed and
 * wallpaperFailure, and the row count is checked against the last enumerator, so a code added
 * without a row is caught. The other tests cover: empty text for a result that applied, a
 * fallback's failure added on its own line, where the picture was saved (added only for
 * unsupported results), and the picture and composition messages.
 */
#include "texts/WallpaperTexts.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

using namespace vernoa;

namespace {

// A path as a user may have one: Japanese, a space, and a percent sign that must stay as it is.
const QString kPath = QStringLiteral("/home/ゆき/壁紙 %1/WallPaper.bmp");
// Stands in the system-text slot in every row that needs one, so each expected sentence shows
// where that text ends up.
const QString kSystem = QStringLiteral("Permission denied");

// Subjects go in the order the sentence uses them. For KeyMissing that is schema, then key. For
// MonitorsMismatch it is "3" then "2", read as the desktop's count, then the count when the
// wallpaper was made. HyprpaperMonitorUnsayable and HyprpaperSocketMissing join theirs with ", ".
struct Row
{
    WallpaperFailure failure;
    QStringList subjects;
    QString systemText;
    QString sentence;
};

} // namespace

// Every way a setter can fail gives the sentence the user has always read for it, with what it
// is about and the system's own words in their places.
TEST(WallpaperTexts, EachFailureGivesItsSentence)
{
    // Plain strings only: the sentences just copy them in, so nothing here needs GSettings
    // installed.
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    const QString key = QStringLiteral("picture-uri");
    const std::vector<Row> rows = {
        {WallpaperFailure::NoBackend,
         {kPath},
         {},
         "このデスクトップでは壁紙を自動で設定できません。画像は " + kPath +
             " に保存されています。デスクトップの設定からこのファイルを壁紙に指定してください。"},
        {WallpaperFailure::PictureUnreadable,
         {kPath},
         kSystem,
         "壁紙の画像 " + kPath + " を読み込めません: " + kSystem},
        {WallpaperFailure::PictureUnopenable,
         {kPath},
         kSystem,
         kPath + " を開けません: " + kSystem},
        {WallpaperFailure::AliasNotMade,
         {kPath},
         kSystem,
         "壁紙の別名ファイル " + kPath + " を作れません: " + kSystem},
        {WallpaperFailure::DisplayUnreachable, {":7"}, {}, "X サーバー :7 に接続できません。"},
        {WallpaperFailure::NoScreen, {}, {}, "X サーバーに画面がありません。"},
        {WallpaperFailure::DepthUnsupported,
         {"15"},
         {},
         "画面の色深度 15 ビットには対応していません。"},
        {WallpaperFailure::AtomsUnavailable, {}, {}, "X サーバーのアトムを作れません。"},
        {WallpaperFailure::RootRefused,
         {},
         "8",
         "X サーバーがルートウィンドウの背景の設定を拒否しました（エラー 8）。"},
        {WallpaperFailure::GioMissing,
         {},
         "libgio-2.0.so.0: cannot open shared object file",
         "GIO を読み込めません: libgio-2.0.so.0: cannot open shared object file"},
        {WallpaperFailure::SchemaMissing,
         {schema},
         {},
         "GSettings のスキーマ " + schema + " がインストールされていません。"},
        {WallpaperFailure::KeyMissing,
         {schema, key},
         {},
         "GSettings のスキーマ " + schema + " にキー " + key + " がありません。"},
        {WallpaperFailure::KeyLocked,
         {schema, key},
         {},
         schema + " の " + key + " は管理者によって変更が禁止されています。"},
        {WallpaperFailure::KeyNotWritten,
         {schema, key},
         {},
         schema + " の " + key + " に値を書き込めません。"},
        {WallpaperFailure::KeyNotStored,
         {schema, key},
         {},
         schema + " の " + key +
             " が保存されませんでした（設定の保存先 dconf に接続できない可能性があります）。"},
        {WallpaperFailure::PlasmaBusMissing,
         {},
         {},
         "セッションバス (D-Bus) に接続できないため、plasmashell に壁紙を伝えられません。"},
        {WallpaperFailure::PlasmaRefused,
         {},
         "Widgets are locked",
         "plasmashell が壁紙の設定を受け付けませんでした: Widgets are locked"},
        {WallpaperFailure::PlasmaNoDesktop, {}, {}, "plasmashell にデスクトップがありません。"},
        {WallpaperFailure::PcmanfmBusMissing,
         {},
         {},
         "セッションバス (D-Bus) に接続できないため、pcmanfm-qt に壁紙を伝えられません。"},
        {WallpaperFailure::PcmanfmRefused,
         {},
         kSystem,
         "pcmanfm-qt に壁紙を伝えられません: " + kSystem},
        {WallpaperFailure::XfconfBusMissing,
         {},
         {},
         "セッションバス (D-Bus) に接続できないため、xfconf に壁紙を設定できません。"},
        {WallpaperFailure::XfconfRefused, {}, kSystem, "xfconf に壁紙を設定できません: " + kSystem},
        {WallpaperFailure::PortalBusMissing,
         {},
         {},
         "セッションバス (D-Bus) に接続できないため、デスクトップポータルを使えません。"},
        {WallpaperFailure::PortalRefused,
         {},
         kSystem,
         "デスクトップポータルが壁紙の設定を受け付けませんでした: " + kSystem},
        {WallpaperFailure::PortalNoAnswer, {}, {}, "デスクトップポータルから返事がありません。"},
        {WallpaperFailure::PortalCancelled, {}, {}, "壁紙の変更はデスクトップで取り消されました。"},
        {WallpaperFailure::PortalFailed,
         {},
         {},
         "デスクトップポータルが壁紙を設定できませんでした（許可されていないか、デスクトップ側の"
         "失敗です）。"},
        {WallpaperFailure::SwayLineBreak,
         {kPath},
         {},
         "sway には改行を含むパスの壁紙を設定できません: " + kPath},
        {WallpaperFailure::SwayOutputName,
         {"DP 1"},
         {},
         "sway の出力名「DP 1」に壁紙を設定できません。"},
        {WallpaperFailure::SwaySocketUnknown,
         {},
         {},
         "sway の IPC ソケット (SWAYSOCK) がわかりません。"},
        {WallpaperFailure::SwayUnreachable,
         {"/run/sway.sock"},
         kSystem,
         "sway (/run/sway.sock) に接続できません: " + kSystem},
        {WallpaperFailure::SwayNotSent, {}, kSystem, "sway に命令を送れません: " + kSystem},
        {WallpaperFailure::SwayBadReply, {}, {}, "sway から正しい返事がありません。"},
        {WallpaperFailure::SwayRefused,
         {},
         kSystem,
         "sway が壁紙の設定を受け付けませんでした: " + kSystem},
        {WallpaperFailure::HyprpaperPathUnsayable,
         {kPath},
         {},
         "hyprpaper にはこのファイル名を渡せません（コンマ、$、{}、\\、改行などを含むか、長すぎ"
         "ます）: " +
             kPath},
        {WallpaperFailure::HyprpaperMonitorUnsayable,
         {"DP,1", kPath},
         {},
         "hyprpaper にはこのモニター名とファイル名を渡せません（コンマ、$、{}、\\、改行などを含む"
         "か、長すぎます）: DP,1, " +
             kPath},
        {WallpaperFailure::HyprpaperSocketMissing,
         {"/run/a.sock", "/tmp/b.sock"},
         {},
         "hyprpaper の IPC ソケットが見つかりません（hyprpaper が動いていないか、0.8 以降の新しい"
         "形式です）: /run/a.sock, /tmp/b.sock"},
        {WallpaperFailure::HyprpaperUnreachable,
         {"/run/a.sock"},
         kSystem,
         "hyprpaper (/run/a.sock) に接続できません: " + kSystem},
        {WallpaperFailure::HyprpaperNoReply,
         {},
         kSystem,
         "hyprpaper から返事がありません: " + kSystem},
        {WallpaperFailure::HyprpaperRefused,
         {},
         "wallpaper failed (not preloaded)",
         "hyprpaper が壁紙の設定を受け付けませんでした: wallpaper failed (not preloaded)"},
        {WallpaperFailure::WindowsFileMissing,
         {"C:\\壁紙\\WallPaper.bmp"},
         kSystem,
         "壁紙のファイル C:\\壁紙\\WallPaper.bmp が見つかりません: " + kSystem},
        {WallpaperFailure::WindowsFileIsFolder,
         {"C:\\壁紙"},
         {},
         "壁紙のファイル C:\\壁紙 はフォルダーです。"},
        {WallpaperFailure::WindowsStyleNotWritten,
         {},
         kSystem,
         "壁紙の表示方法をレジストリ (HKEY_CURRENT_USER\\Control Panel\\Desktop) に書き込めま"
         "せん: " +
             kSystem},
        {WallpaperFailure::WindowsRefused,
         {"C:\\WallPaper.bmp"},
         kSystem,
         "Windows が壁紙 C:\\WallPaper.bmp を受け付けませんでした: " + kSystem},
        {WallpaperFailure::ComUnavailable, {}, kSystem, "COM を初期化できません: " + kSystem},
        {WallpaperFailure::PerMonitorUnavailable,
         {},
         kSystem,
         "モニターごとの壁紙を設定する機能 (IDesktopWallpaper) を使えません: " + kSystem},
        {WallpaperFailure::MonitorsUnlisted,
         {},
         kSystem,
         "モニターの一覧を取得できません: " + kSystem},
        {WallpaperFailure::MonitorsMismatch,
         {"3", "2"},
         {},
         "デスクトップのモニター (3 台) が壁紙を作ったときのモニター (2 台) と一致しません。"},
        {WallpaperFailure::PositionRefused,
         {},
         kSystem,
         "壁紙の表示方法を設定できません: " + kSystem},
        {WallpaperFailure::MonitorRefused,
         {"\\\\?\\DISPLAY#1", "C:\\WallPaper.bmp"},
         kSystem,
         "Windows がモニター \\\\?\\DISPLAY#1 の壁紙 C:\\WallPaper.bmp を受け付けませんでし"
         "た: " +
             kSystem},
    };
    // Every code but None has its row.
    EXPECT_EQ(rows.size(), std::size_t(WallpaperFailure::MonitorRefused));
    for (const Row& row : rows) {
        // Each failing check is tagged with the code's number, so a wrong sentence can be traced
        // to its row.
        SCOPED_TRACE(int(row.failure));
        // With no fallback, the text is just the sentence. The desktop name "desk" shows up
        // nowhere in the expected text.
        const WallpaperResult result = WallpaperResult::failed(QStringLiteral("desk"), row.failure,
                                                               row.subjects, row.systemText);
        // Both sides are turned into std::string, so the expected and actual text can be compared
        // directly when a check fails.
        EXPECT_EQ(texts::wallpaperFailure(result).toStdString(), row.sentence.toStdString());
    }
}

TEST(WallpaperTexts, AppliedHasNoSentence)
{
    // A result that applied gives empty text from both functions, even when a saved path is passed
    // to wallpaperNotShown.
    EXPECT_TRUE(texts::wallpaperFailure(WallpaperResult::applied("GNOME", true)).isEmpty());
    EXPECT_TRUE(texts::wallpaperNotShown(WallpaperResult::applied("GNOME", true), kPath).isEmpty());
}

// When the desktop's own way and the portal both failed, the desktop's reason comes first and
// the portal's follows under its name, each on its own line.
TEST(WallpaperTexts, AFallbacksFailureFollowsTheDesktopsOwn)
{
    // The outer result's name "KDE" is not printed. Its sentence comes first, just as for a single
    // failure.
    WallpaperResult result = WallpaperResult::failed("KDE", WallpaperFailure::PlasmaRefused, {},
                                                     QStringLiteral("Widgets are locked"));
    // The fallback is held through a shared pointer to a const result. Its name is printed as a
    // prefix, so the expected text reads "デスクトップポータル: " followed by the fallback's own sentence.
    result.fallback = std::make_shared<const WallpaperResult>(
        WallpaperResult::failed("デスクトップポータル", WallpaperFailure::PortalCancelled));
    EXPECT_EQ(texts::wallpaperFailure(result),
              QStringLiteral("plasmashell が壁紙の設定を受け付けませんでした: Widgets are locked\n"
                             "デスクトップポータル: 壁紙の変更はデスクトップで取り消されました。"));
}

// A desktop that cannot be told at all adds where the picture was saved; one that refused does
// not, as the user can try again.
TEST(WallpaperTexts, WhereThePictureWasSavedFollowsOnlyWhenTheDesktopCannotBeTold)
{
    const QString saved = QStringLiteral("/home/ゆき/.local/share/Vernoa/WallPaper.bmp");
    // The expected path goes through toNativeSeparators, just as the functions under test are
    // expected to print it.
    const QString said = QDir::toNativeSeparators(saved);
    // An unsupported result gets a second line after the reason, "壁紙は <path> に保存しました。", because
    // the desktop could not be told at all.
    EXPECT_EQ(texts::wallpaperNotShown(
                  WallpaperResult::unsupported("sway", WallpaperFailure::SwaySocketUnknown), saved),
              "sway の IPC ソケット (SWAYSOCK) がわかりません。\n壁紙は " + said +
                  " に保存しました。");
    // A failed result is given the same saved path but gets only the reason, with no line about
    // where the picture is.
    EXPECT_EQ(texts::wallpaperNotShown(
                  WallpaperResult::failed("sway", WallpaperFailure::SwayBadReply), saved),
              QStringLiteral("sway から正しい返事がありません。"));
    // With no setter at all, one line carries both the reason and the saved path, with no newline
    // between them.
    EXPECT_EQ(texts::noWallpaperSetter(saved),
              "この環境では壁紙を設定できません。壁紙は " + said + " に保存しました。");
}

// The change command's own messages, with the path in the system's own separators.
TEST(WallpaperTexts, ChangeMessagesNameThePath)
{
    const QString path = QStringLiteral("/pics/夏 %1/a.jpg");
    const QString said = QDir::toNativeSeparators(path);
    // Each message keeps the "%1" in the path as it is, which shows the path is not treated as a
    // format argument.
    EXPECT_EQ(texts::pictureMissing(path), "画像 " + said + " が見つかりません。");
    EXPECT_EQ(texts::folderMissing(QStringLiteral("/pics/夏 %1")),
              "フォルダ " + QDir::toNativeSeparators(QStringLiteral("/pics/夏 %1")) +
                  " が見つかりません。");
    EXPECT_EQ(texts::wallpaperNotSaved(path, kSystem),
              "壁紙ファイル " + said + " を保存できません: " + kSystem);
    EXPECT_EQ(texts::wallpaperNotCreated(path, kSystem),
              "壁紙ファイル " + said + " を作成できません: " + kSystem);
}

// Why a picture could not be read: its file name, and the reason on a line of its own.
TEST(WallpaperTexts, EachPictureProblemGivesItsReason)
{
    const struct
    {
        // One row per picture problem. The expected reason is the second line of the message.
        PictureProblem problem;
        const char* reason;
    } rows[] = {
        {PictureProblem::Missing, "ファイルが見つかりません。"},
        {PictureProblem::CannotOpen, "ファイルを開けません。"},
        {PictureProblem::Empty, "ファイルが空です。"},
        {PictureProblem::NotAPicture, "画像ではないか、対応していない形式です。"},
        {PictureProblem::Damaged, "画像のデータが壊れています。"},
        {PictureProblem::Truncated, "ファイルが途中で切れています。"},
        {PictureProblem::ZeroSize, "画像の幅または高さが 0 です。"},
        {PictureProblem::TooLarge, "画像が大きすぎます。"},
    };
    const QString path = QStringLiteral("/pics/夏/海 %1.jpg");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        // Only the file name, "海 %1.jpg", appears in the first line; the folders "/pics/夏" are
        // left out.
        EXPECT_EQ(texts::pictureProblem(row.problem, path),
                  QStringLiteral("画像を読み込めません: 海 %1.jpg\n") +
                      QString::fromUtf8(row.reason));
        // A composition error whose first member is false just carries a picture problem, and its
        // text must match pictureProblem exactly.
        const CompositionError error{false, row.problem, path, {}};
        EXPECT_EQ(texts::compositionError(error), texts::pictureProblem(row.problem, path));
    }
    // PictureProblem::None and a default-built CompositionError both give empty text.
    EXPECT_TRUE(texts::pictureProblem(PictureProblem::None, path).isEmpty());
    EXPECT_TRUE(texts::compositionError(CompositionError{}).isEmpty());
    // With its first member true and no picture problem, the error gets its own sentence about the
    // screen size instead of any picture reason.
    EXPECT_EQ(texts::compositionError(CompositionError{true, PictureProblem::None, {}, {}}),
              QStringLiteral("画面の大きさを取得できないため、壁紙を作れません。"));
}
