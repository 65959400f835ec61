/*
 * Checks the Japanese sentences that the texts module makes from hotkey results. A single helper
 * builds one refused result with every optional field filled in, and a parameterized table gives
 * one expected sentence per reason. Rows whose outcome is AwaitingUser are checked through
 * hotkeyNotice and all other rows through hotkeyRefusal. Further tests run over the whole reason
 * range looking for empty text. They also check the preface added when a retry lost the hotkey,
 * the desktop-shortcut hint added to the "unavailable" message, and the prompt for a field with no
 * key.
 */
#include "texts/HotkeyTexts.h"
#include "hotkey/HotkeyPrinters.h"

#include <gtest/gtest.h>

namespace vernoa {
namespace {

using R = HotkeyReason;

// A result with every field a sentence may take, so each row shows which ones its sentence
// uses: the combination, the system's words, the holder and its action, a setting's key.
HotkeyResult resultFor(HotkeyOutcome outcome, HotkeyReason reason)
{
    // The same fixed texts fill every row, so a sentence's expected text shows which of them it
    // uses. "Ctrl+F12" appears wherever a combination or key code is named. "SYSTEM" appears as
    // the system's words for GioMissing and RegisterFailed, but as the schema name for
    // SchemaMissing and SettingLocked.
    HotkeyResult r = HotkeyResult::refused(outcome, QStringLiteral("test"), reason,
                                           QStringLiteral("Ctrl+F12"), QStringLiteral("SYSTEM"));
    // The holder appears in HeldByKdeAction, HeldByDesktopShortcut and both ShortcutRemoved
    // reasons. The holder's action appears only in HeldByKdeAction. The setting key appears only
    // in SettingLocked ("SYSTEM の binding").
    r.holder = QStringLiteral("KWin");
    r.holderAction = QStringLiteral("デスクトップを表示");
    r.settingKey = QStringLiteral("binding");
    return r;
}

// One table row: the outcome and reason fed to resultFor, and the expected sentence as a UTF-8
// literal, turned into a QString only when compared.
struct SentenceRow
{
    HotkeyOutcome outcome;
    HotkeyReason reason;
    const char* sentence;
};

class HotkeySentence : public ::testing::TestWithParam<SentenceRow>
{
};

TEST_P(HotkeySentence, EachReasonGivesItsSentence)
{
    const SentenceRow& row = GetParam();
    const HotkeyResult result = resultFor(row.outcome, row.reason);
    // Only AssignInDesktopSettings is paired with AwaitingUser in the table, and its text asks the
    // user to act rather than reporting a refusal, so it goes through hotkeyNotice.
    if (row.outcome == HotkeyOutcome::AwaitingUser)
        EXPECT_EQ(texts::hotkeyNotice(result), QString::fromUtf8(row.sentence));
    else
        EXPECT_EQ(texts::hotkeyRefusal(result), QString::fromUtf8(row.sentence));
}

using O = HotkeyOutcome;

// The same reason can read differently depending on the fields it uses. HeldByAnotherProgram names
// only the combination, while HeldByKdeAction also names the holder and its action in 「」 quotes.
INSTANTIATE_TEST_SUITE_P(
    EveryReason, HotkeySentence,
    ::testing::Values(
        SentenceRow{O::Reserved, R::ReservedCombination,
                    "Ctrl+F12 はシステムが画面（仮想端末）の切り替えなどに使うため、ホットキーに"
                    "できません。別の組み合わせを選んでください。"},
        SentenceRow{O::Taken, R::HeldByAnotherProgram,
                    "Ctrl+F12 はほかのプログラムがすでにホットキーとして使っています。"
                    "別の組み合わせを選んでください。"},
        SentenceRow{O::Unsupported, R::NoMechanism,
                    "この環境ではグローバルホットキーを登録できません。"},
        SentenceRow{O::Unsupported, R::WaylandWithoutPortal,
                    "このデスクトップ（Wayland）には、ほかのプログラムにグローバルホットキーを"
                    "登録させる仕組み（デスクトップポータルの GlobalShortcuts）がありません。"
                    "X11 のキー取得は X11 のウィンドウにフォーカスがあるときしか働かないため、"
                    "代わりにはなりません。"},
        SentenceRow{O::Unsupported, R::NoXServer,
                    "X サーバーに接続していないため、X11 のホットキーは使えません。"},
        SentenceRow{O::Unsupported, R::NoSessionBusForKde,
                    "セッションバス (D-Bus) に接続できないため、KDE のショートカット機能を"
                    "使えません。"},
        SentenceRow{O::Unsupported, R::NoSessionBusForPortal,
                    "セッションバス (D-Bus) に接続できないため、デスクトップのホットキー機能を"
                    "使えません。"},
        SentenceRow{O::Unsupported, R::SchemaMissing,
                    "GSettings のスキーマ SYSTEM がインストールされていないため、"
                    "デスクトップのキーボードショートカットを登録できません。"},
        SentenceRow{
            O::Unsupported, R::GioMissing,
            "GIO を読み込めないため、デスクトップのキーボードショートカットを登録できません: "
            "SYSTEM"},
        SentenceRow{O::Unsupported, R::NoHotkeyWindow,
                    "ホットキーを受け取るウィンドウを作れません: SYSTEM"},
        SentenceRow{O::NoSuchKey, R::NoX11Key,
                    "Ctrl+F12 のキーは X11 のキーに置き換えられないため、ホットキーにできません。"
                    "別のキーを選んでください。"},
        SentenceRow{O::NoSuchKey, R::KeyNotOnKeyboard,
                    "Ctrl+F12 のキーがいまのキーボード配置にないため、ホットキーにできません。"
                    "別のキーを選んでください。"},
        SentenceRow{O::NoSuchKey, R::NoKdeKey,
                    "Ctrl+F12 のキーは KDE のショートカットにできないため、ホットキーに"
                    "できません。別のキーを選んでください。"},
        SentenceRow{O::NoSuchKey, R::KdeShiftedSymbol,
                    "KDE のショートカットでは、Ctrl+F12 はキーボードの配置によって別の記号の"
                    "キーとして扱われるため、ホットキーにできません。Shift を外すか、別のキーを"
                    "選んでください。"},
        SentenceRow{O::NoSuchKey, R::NoPortalKey,
                    "Ctrl+F12 のキーはデスクトップに伝えられないため、ホットキーにできません。"
                    "別のキーを選んでください。"},
        SentenceRow{O::NoSuchKey, R::NoCustomShortcutKey,
                    "Ctrl+F12 のキーはデスクトップのキーボードショートカットにできないため、"
                    "ホットキーにできません。別のキーを選んでください。"},
        SentenceRow{O::NoSuchKey, R::KeyCodeUnusable,
                    "キーコード Ctrl+F12 はホットキーに使えません。"},
        SentenceRow{O::Failed, R::KGlobalAccelNoAnswer,
                    "KDE のショートカット機能 (kglobalaccel) が Ctrl+F12 の登録に答えませんでした"
                    "（SYSTEM）。"},
        SentenceRow{O::Taken, R::HeldByKdeAction,
                    "Ctrl+F12 は「KWin」の「デスクトップを表示」にすでに使われています。"
                    "別の組み合わせを選んでください。"},
        SentenceRow{O::Failed, R::KGlobalAccelNotAssigned,
                    "KDE のショートカット機能 (kglobalaccel) は Ctrl+F12 を割り当てませんでした。"
                    "別の組み合わせを選んでください。"},
        SentenceRow{O::Failed, R::AssignmentRemoved,
                    "デスクトップのショートカットの設定で Ctrl+F12 の割り当てが外されたため、"
                    "ホットキーを止めました。"},
        SentenceRow{O::Failed, R::ChangedToUnnamedKey,
                    "デスクトップのショートカットの設定でホットキーが Ctrl+F12 に変えられましたが、"
                    "この組み合わせは Ctrl・Alt・Shift とキーの欄では表せないため、ホットキーを"
                    "止めました。"},
        SentenceRow{O::Failed, R::ChangedToKeySequence,
                    "デスクトップのショートカットの設定でホットキーが複数のキーを順に押す組み合わせ"
                    "に変えられましたが、この組み合わせは Ctrl・Alt・Shift とキーの欄では表せない"
                    "ため、ホットキーを止めました。"},
        SentenceRow{O::Failed, R::PortalCallRefused,
                    "デスクトップポータルが Ctrl+F12 の登録を受け付けませんでした（SYSTEM）。"},
        SentenceRow{O::Failed, R::PortalNoSession,
                    "デスクトップポータルがホットキーのセッションを作れませんでした。"},
        SentenceRow{O::Failed, R::PortalSessionMissing,
                    "デスクトップポータルの返事にセッションがありませんでした。"},
        SentenceRow{O::Failed, R::PortalCancelled,
                    "Ctrl+F12 の登録はデスクトップで取り消されました。"},
        SentenceRow{O::Failed, R::PortalNotBound,
                    "デスクトップが Ctrl+F12 をホットキーとして登録できませんでした。"},
        SentenceRow{O::AwaitingUser, R::AssignInDesktopSettings,
                    "このデスクトップでは、ホットキーのキーをデスクトップの設定で割り当てます。"
                    "デスクトップの設定のキーボードショートカットで、「ヴェルノア」（Vernoa）の"
                    "「壁紙を変更」に Ctrl+F12 を割り当ててください。割り当てると、ヴェルノアを"
                    "起動し直さなくてもそのキーで壁紙を変更できます。"},
        SentenceRow{O::Taken, R::HeldByDesktopShortcut,
                    "Ctrl+F12 はデスクトップのショートカット「KWin」がすでに使っています。"
                    "別の組み合わせを選んでください。"},
        SentenceRow{O::Failed, R::SettingLocked,
                    "SYSTEM の binding は管理者によって変更が禁止されています。"},
        SentenceRow{O::Failed, R::NotStored,
                    "デスクトップのキーボードショートカット Ctrl+F12 が保存されませんでした"
                    "（設定の保存先 dconf に接続できない可能性があります）。"},
        SentenceRow{O::Failed, R::ShortcutRemoved,
                    "デスクトップの設定でショートカット「KWin」が削除されたため、ホットキーは"
                    "使えなくなりました。"},
        SentenceRow{O::Failed, R::ShortcutKeyRemoved,
                    "デスクトップの設定でショートカット「KWin」のキーが外されたため、ホットキーは"
                    "使えなくなりました。"},
        SentenceRow{O::Failed, R::ServerRefusedGrab,
                    "X サーバーが Ctrl+F12 の登録を受け付けませんでした（エラー SYSTEM）。"},
        SentenceRow{O::Failed, R::NoWindow, "ホットキーを受け取るウィンドウがありません。"},
        SentenceRow{O::Failed, R::WindowHasHotkey,
                    "このウィンドウにはすでにホットキーが登録されています。"},
        SentenceRow{O::Failed, R::RegisterFailed, "ホットキー Ctrl+F12 を登録できません: SYSTEM"},
        SentenceRow{O::Failed, R::ReceiverNotReady,
                    "ホットキーを受け取る準備ができません: SYSTEM"}));

// The loop casts every integer from ReservedCombination to ReceiverNotReady, so it assumes those
// enumerators are contiguous, with each reason in between.
TEST(HotkeySentence, EveryReasonButNoneIsToldInWords)
{
    // The table above names each reason once; a reason added later without a sentence would
    // reach the user as an empty message box.
    for (int r = int(R::ReservedCombination); r <= int(R::ReceiverNotReady); ++r) {
        // Every reason is given outcome Failed here, whatever outcome it has in the table, so
        // hotkeyRefusal must still give a sentence for it. That includes AssignInDesktopSettings,
        // which the table checks only through hotkeyNotice.
        const HotkeyResult result = resultFor(O::Failed, static_cast<HotkeyReason>(r));
        EXPECT_FALSE(texts::hotkeyRefusal(result).isEmpty()) << "reason " << r;
    }
    // A successful registration is the one result for which hotkeyRefusal gives no text.
    EXPECT_TRUE(texts::hotkeyRefusal(HotkeyResult::registered(QStringLiteral("test"))).isEmpty());
}

TEST(HotkeySentence, ALossOnTryingAgainSaysWhatChangedFirst)
{
    // Each kind of retry has its own sentence saying what changed, which goes before the reason.
    const struct
    {
        HotkeyRetry retry;
        const char* preface;
    } rows[] = {
        {HotkeyRetry::AfterServiceRestart,
         "KDE のショートカット機能 (kglobalaccel) が起動し直したため、ホットキーを登録し直そうと"
         "しましたが、できませんでした。"},
        {HotkeyRetry::AfterKeyboardChange,
         "キーボードの配置が変わったため、ホットキーを登録し直そうとしましたが、できません"
         "でした。"},
    };
    for (const auto& row : rows) {
        // The same lost result is checked twice: first with no retry set, then with retriedAfter
        // set.
        HotkeyResult lost = resultFor(O::Taken, R::HeldByAnotherProgram);
        const QString alone = texts::hotkeyRefusal(lost);
        lost.retriedAfter = row.retry;
        // The preface is put directly in front of the plain refusal, with no space or newline
        // between them, and the plain sentence is otherwise unchanged.
        EXPECT_EQ(texts::hotkeyRefusal(lost), QString::fromUtf8(row.preface) + alone);
    }
}

TEST(HotkeySentence, WithoutAHotkeyTheDesktopsShortcutsAreOffered)
{
    // The hint starts with a newline, so it always sits on its own line under the reason.
    const QString hint =
        QStringLiteral("\nデスクトップのキーボードショートカットに「vernoa --change」"
                       "を割り当てると、キーで壁紙を変更できます。");
    // Called with no result, the first line is the general "no global hotkey here" sentence, the
    // same one NoMechanism gives. Called with a result, the first line is that result's refusal
    // sentence, here the NoXServer one.
    EXPECT_EQ(texts::hotkeyUnavailable(),
              QStringLiteral("この環境ではグローバルホットキーを登録できません。") + hint);
    EXPECT_EQ(texts::hotkeyUnavailable(resultFor(O::Unsupported, R::NoXServer)),
              QStringLiteral("X サーバーに接続していないため、X11 のホットキーは使えません。") +
                  hint);
}

TEST(HotkeySentence, AFieldWithoutAKeyAsksForOne)
{
    // This message takes no result; it is the same fixed text whenever the key field is empty.
    EXPECT_EQ(texts::hotkeyKeyMissing(),
              QStringLiteral("ホットキーのキーが決まっていません。欄をクリックして、使いたいキーを"
                             "押してください。"));
}

} // namespace
} // namespace vernoa
