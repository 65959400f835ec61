/*
 * Turns a HotkeyResult into the Japanese sentence shown to the user. The reason selects the
 * wording, and the placeholders come from the result's fields: the key combination, the system's
 * or desktop's own words, and the owner of a conflicting shortcut. Every public function goes
 * through sentence(). Depending on the situation, it adds a preface saying that a re-registration
 * failed, or a hint about binding the change command to a desktop shortcut. Nothing is kept
 * between calls.
 */
#include "HotkeyTexts.h"

namespace vernoa::texts {

namespace {

// The sentence for a reason, with the words of the system and the desktop the result carries.
QString sentence(const HotkeyResult& r)
{
    // Most sentences insert this combination text; the reasons that name no key ignore it, so an
    // empty combination is harmless for them.
    const QString& c = r.combination;
    switch (r.reason) {
    // None gives an empty sentence. hotkeyRefusal then shows only the retry preface, if there is
    // one, and hotkeyNotice shows nothing.
    case HotkeyReason::None:
        return {};
    case HotkeyReason::ReservedCombination:
        return QStringLiteral(
                   "%1 はシステムが画面（仮想端末）の切り替えなどに使うため、ホットキーに"
                   "できません。別の組み合わせを選んでください。")
            .arg(c);
    case HotkeyReason::HeldByAnotherProgram:
        return QStringLiteral("%1 はほかのプログラムがすでにホットキーとして使っています。"
                              "別の組み合わせを選んでください。")
            .arg(c);

    case HotkeyReason::NoMechanism:
        return QStringLiteral("この環境ではグローバルホットキーを登録できません。");
    case HotkeyReason::WaylandWithoutPortal:
        return QStringLiteral(
            "このデスクトップ（Wayland）には、ほかのプログラムにグローバルホットキーを登録させる"
            "仕組み（デスクトップポータルの GlobalShortcuts）がありません。X11 のキー取得は "
            "X11 のウィンドウにフォーカスがあるときしか働かないため、代わりにはなりません。");
    case HotkeyReason::NoXServer:
        return QStringLiteral("X サーバーに接続していないため、X11 のホットキーは使えません。");
    case HotkeyReason::NoSessionBusForKde:
        return QStringLiteral(
            "セッションバス (D-Bus) に接続できないため、KDE のショートカット機能を"
            "使えません。");
    case HotkeyReason::NoSessionBusForPortal:
        return QStringLiteral("セッションバス (D-Bus) に接続できないため、デスクトップのホットキー"
                              "機能を使えません。");
    case HotkeyReason::SchemaMissing:
        // For this reason the inserted text comes from systemText, not from the combination.
        return QStringLiteral("GSettings のスキーマ %1 がインストールされていないため、"
                              "デスクトップのキーボードショートカットを登録できません。")
            .arg(r.systemText);
    case HotkeyReason::GioMissing:
        return QStringLiteral("GIO を読み込めないため、"
                              "デスクトップのキーボードショートカットを登録できません: %1")
            .arg(r.systemText);
    case HotkeyReason::NoHotkeyWindow:
        return QStringLiteral("ホットキーを受け取るウィンドウを作れません: %1").arg(r.systemText);

    case HotkeyReason::NoX11Key:
        return QStringLiteral(
                   "%1 のキーは X11 のキーに置き換えられないため、ホットキーにできません。"
                   "別のキーを選んでください。")
            .arg(c);
    case HotkeyReason::KeyNotOnKeyboard:
        return QStringLiteral("%1 のキーがいまのキーボード配置にないため、ホットキーにできません。"
                              "別のキーを選んでください。")
            .arg(c);
    case HotkeyReason::NoKdeKey:
        return QStringLiteral("%1 のキーは KDE のショートカットにできないため、ホットキーに"
                              "できません。別のキーを選んでください。")
            .arg(c);
    case HotkeyReason::KdeShiftedSymbol:
        return QStringLiteral("KDE のショートカットでは、%1 はキーボードの配置によって別の"
                              "記号のキーとして扱われるため、ホットキーにできません。"
                              "Shift を外すか、別のキーを選んでください。")
            .arg(c);
    case HotkeyReason::NoPortalKey:
        return QStringLiteral("%1 のキーはデスクトップに伝えられないため、ホットキーにできません。"
                              "別のキーを選んでください。")
            .arg(c);
    case HotkeyReason::NoCustomShortcutKey:
        return QStringLiteral("%1 のキーはデスクトップのキーボードショートカットにできないため、"
                              "ホットキーにできません。別のキーを選んでください。")
            .arg(c);
    case HotkeyReason::KeyCodeUnusable:
        return QStringLiteral("キーコード %1 はホットキーに使えません。").arg(c);

    case HotkeyReason::KGlobalAccelNoAnswer:
        // Both placeholders are filled in one pass, so a combination containing "%2" is not
        // replaced by the system text.
        return QStringLiteral("KDE のショートカット機能 (kglobalaccel) が %1 の登録に答えません"
                              "でした（%2）。")
            .arg(c, r.systemText);
    case HotkeyReason::HeldByKdeAction:
        // holder fills the first quoted name and holderAction the second, after the combination.
        return QStringLiteral("%1 は「%2」の「%3」にすでに使われています。"
                              "別の組み合わせを選んでください。")
            .arg(c, r.holder, r.holderAction);
    case HotkeyReason::KGlobalAccelNotAssigned:
        return QStringLiteral(
                   "KDE のショートカット機能 (kglobalaccel) は %1 を割り当てませんでした。"
                   "別の組み合わせを選んでください。")
            .arg(c);
    case HotkeyReason::AssignmentRemoved:
        return QStringLiteral("デスクトップのショートカットの設定で %1 の割り当てが外されたため、"
                              "ホットキーを止めました。")
            .arg(c);
    case HotkeyReason::ChangedToUnnamedKey:
        return QStringLiteral(
                   "デスクトップのショートカットの設定でホットキーが %1 に変えられましたが、"
                   "この組み合わせは Ctrl・Alt・Shift とキーの欄では表せないため、"
                   "ホットキーを止めました。")
            .arg(c);
    // There is no placeholder here, so neither the combination nor the sequence is inserted.
    case HotkeyReason::ChangedToKeySequence:
        return QStringLiteral("デスクトップのショートカットの設定でホットキーが複数のキーを順に押す"
                              "組み合わせに変えられましたが、この組み合わせは Ctrl・Alt・Shift と"
                              "キーの欄では表せないため、ホットキーを止めました。");

    case HotkeyReason::PortalCallRefused:
        return QStringLiteral("デスクトップポータルが %1 の登録を受け付けませんでした（%2）。")
            .arg(c, r.systemText);
    case HotkeyReason::PortalNoSession:
        return QStringLiteral("デスクトップポータルがホットキーのセッションを作れませんでした。");
    case HotkeyReason::PortalSessionMissing:
        return QStringLiteral("デスクトップポータルの返事にセッションがありませんでした。");
    case HotkeyReason::PortalCancelled:
        return QStringLiteral("%1 の登録はデスクトップで取り消されました。").arg(c);
    case HotkeyReason::PortalNotBound:
        return QStringLiteral("デスクトップが %1 をホットキーとして登録できませんでした。").arg(c);
    case HotkeyReason::AssignInDesktopSettings:
        return QStringLiteral("このデスクトップでは、ホットキーのキーをデスクトップの設定で割り当て"
                              "ます。デスクトップの設定のキーボードショートカットで、「ヴェルノア」"
                              "（Vernoa）の「壁紙を変更」に %1 を割り当ててください。割り当てると、"
                              "ヴェルノアを起動し直さなくてもそのキーで壁紙を変更できます。")
            .arg(c);

    case HotkeyReason::HeldByDesktopShortcut:
        return QStringLiteral("%1 はデスクトップのショートカット「%2」がすでに使っています。"
                              "別の組み合わせを選んでください。")
            .arg(c, r.holder);
    case HotkeyReason::SettingLocked:
        // systemText goes into %1 and settingKey into %2. The combination is not used, unlike the
        // neighbouring cases.
        return QStringLiteral("%1 の %2 は管理者によって変更が禁止されています。")
            .arg(r.systemText, r.settingKey);
    case HotkeyReason::NotStored:
        return QStringLiteral("デスクトップのキーボードショートカット %1 が保存されませんでした"
                              "（設定の保存先 dconf に接続できない可能性があります）。")
            .arg(c);
    case HotkeyReason::ShortcutRemoved:
        // Here the shortcut is named by holder, not by the combination.
        return QStringLiteral("デスクトップの設定でショートカット「%1」が削除されたため、"
                              "ホットキーは使えなくなりました。")
            .arg(r.holder);
    case HotkeyReason::ShortcutKeyRemoved:
        return QStringLiteral("デスクトップの設定でショートカット「%1」のキーが外されたため、"
                              "ホットキーは使えなくなりました。")
            .arg(r.holder);

    case HotkeyReason::ServerRefusedGrab:
        return QStringLiteral("X サーバーが %1 の登録を受け付けませんでした（エラー %2）。")
            .arg(c, r.systemText);

    case HotkeyReason::NoWindow:
        return QStringLiteral("ホットキーを受け取るウィンドウがありません。");
    case HotkeyReason::WindowHasHotkey:
        return QStringLiteral("このウィンドウにはすでにホットキーが登録されています。");
    case HotkeyReason::RegisterFailed:
        return QStringLiteral("ホットキー %1 を登録できません: %2").arg(c, r.systemText);
    case HotkeyReason::ReceiverNotReady:
        return QStringLiteral("ホットキーを受け取る準備ができません: %1").arg(r.systemText);
    }
    // Reached only for a reason value outside the listed enumerators.
    return {};
}

// What was being done when a registration held before was lost.
QString retryPreface(HotkeyRetry retry)
{
    // None gives an empty preface, so hotkeyRefusal then returns the sentence alone.
    switch (retry) {
    case HotkeyRetry::None:
        return {};
    case HotkeyRetry::AfterServiceRestart:
        return QStringLiteral("KDE のショートカット機能 (kglobalaccel) が起動し直したため、"
                              "ホットキーを登録し直そうとしましたが、できませんでした。");
    case HotkeyRetry::AfterKeyboardChange:
        return QStringLiteral(
            "キーボードの配置が変わったため、ホットキーを登録し直そうとしましたが、"
            "できませんでした。");
    }
    // Reached only for a retry value outside the listed enumerators.
    return {};
}

// Where the session offers no global hotkey, the desktop's own keyboard shortcuts can run the
// change command through the running program.
QString commandLineHint()
{
    // The leading newline puts the hint on its own line below whatever sentence it is appended to.
    return QStringLiteral("\nデスクトップのキーボードショートカットに「vernoa --change」を"
                          "割り当てると、キーで壁紙を変更できます。");
}

} // namespace

QString hotkeyRefusal(const HotkeyResult& result)
{
    // The preface and the sentence are joined with no separator; each preface ends with "。". For
    // example, AfterKeyboardChange with HeldByAnotherProgram reads "…できませんでした。Ctrl+X はほかのプログラムが…".
    return retryPreface(result.retriedAfter) + sentence(result);
}

QString hotkeyNotice(const HotkeyResult& result)
{
    // Only the reason's sentence is returned, with neither the retry preface nor the command-line
    // hint.
    return sentence(result);
}

QString hotkeyUnavailable(const HotkeyResult& result)
{
    // The desktop-shortcut hint is always appended, even when the sentence is empty.
    return sentence(result) + commandLineHint();
}

QString hotkeyUnavailable()
{
    // This builds a NoMechanism refusal with no combination. The NoMechanism sentence inserts
    // none, so the text is the same as the one-argument form given such a result.
    return sentence(
               HotkeyResult::refused(HotkeyOutcome::Unsupported, {}, HotkeyReason::NoMechanism)) +
           commandLineHint();
}

QString hotkeyKeyMissing()
{
    // A fixed prompt, independent of any result, that tells the user to click the field and press
    // a key.
    return QStringLiteral("ホットキーのキーが決まっていません。欄をクリックして、使いたい"
                          "キーを押してください。");
}

} // namespace vernoa::texts
