// The hotkey's rules without widgets: capture into the field, the modifier table, and the
// on/off rule with a scripted hotkey mechanism.
#include "hotkey/FakeGlobalHotkey.h"
#include "hotkey/HotkeyPrinters.h"

#include "desktop/hotkey/HotkeyController.h"
#include "texts/HotkeyTexts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vernoa;
using vernoa::test::FakeGlobalHotkey;

namespace {

using M = HotkeyModifier;

// The three modifier check boxes, in the order setModifiers takes them.
struct Boxes
{
    bool ctrl, alt, shift;
};

// ---------------------------------------------------------------------------------------------
// Capture

struct CaptureCase
{
    const char* what;
    Boxes before;
    // The Qt key code delivered with the press, together with the modifiers held.
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    std::optional<int> native; // what the keyboard layout says the key is
    const char* text;          // the field afterwards
    Boxes after;
};

// Each CaptureCase starts from the field "F12" and the given boxes, delivers one press, and
// compares the field and boxes that result.
class Capture : public ::testing::TestWithParam<CaptureCase>
{
};

TEST_P(Capture, SetsTheFieldAndTheBoxesFromThePress)
{
    const CaptureCase& c = GetParam();
    FakeGlobalHotkey hotkey;
    // The fake's answer to the layout lookup. With no value, the controller has to fall back on
    // its own key table.
    hotkey.nativeAnswer = c.native;
    HotkeyController controller(&hotkey);
    controller.setKeyText(QStringLiteral("F12"));
    controller.setModifiers(c.before.ctrl, c.before.alt, c.before.shift);
    QSignalSpy changed(&controller, &HotkeyController::stateChanged);

    // A successful capture returns true. The cases show that a non-modifier key sets the boxes to
    // exactly the modifiers held: "plain F12" turns on-on-on into off-off-off.
    EXPECT_TRUE(controller.captureKey(c.qtKey, c.modifiers, 42, 0));

    const HotkeyState& s = controller.state();
    EXPECT_EQ(s.keyText, QString::fromUtf8(c.text));
    EXPECT_EQ(s.ctrl, c.after.ctrl);
    EXPECT_EQ(s.alt, c.after.alt);
    EXPECT_EQ(s.shift, c.after.shift);
    // A successful capture emits exactly one stateChanged, however many fields change.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(hotkey.registrations.empty()); // capturing never registers
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;

// In the modifier-only cases ("Shift alone", "Ctrl alone", "Alt alone") the boxes stay exactly as
// before: Shift alone with Ctrl and Alt on still leaves Ctrl and Alt on and Shift off. The keypad
// cases show that KeypadModifier sets no box and only prefixes the field's text.
INSTANTIATE_TEST_SUITE_P(
    Keys, Capture,
    ::testing::Values(
        CaptureCase{"Ctrl+Shift+F5",
                    {false, true, false},
                    Qt::Key_F5,
                    Qt::ControlModifier | Qt::ShiftModifier,
                    {},
                    "F5",
                    {true, false, true}},
        CaptureCase{"Shift alone",
                    {true, true, false},
                    Qt::Key_Shift,
                    Qt::ShiftModifier,
                    {},
                    "Shift",
                    {true, true, false}},
        CaptureCase{"Ctrl alone",
                    {false, false, true},
                    Qt::Key_Control,
                    Qt::ControlModifier,
                    {},
                    "Ctrl",
                    {false, false, true}},
        CaptureCase{"Alt alone",
                    {true, false, false},
                    Qt::Key_Alt,
                    Qt::AltModifier,
                    {},
                    "Menu",
                    {true, false, false}},
        CaptureCase{"plain F12 clears the boxes",
                    {true, true, true},
                    Qt::Key_F12,
                    kNone,
                    {},
                    "F12",
                    {false, false, false}},
        CaptureCase{"Alt+A",
                    {true, false, false},
                    Qt::Key_A,
                    Qt::AltModifier,
                    {},
                    "A",
                    {false, true, false}},
        CaptureCase{"all three + 7",
                    {false, false, false},
                    Qt::Key_7,
                    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                    {},
                    "7",
                    {true, true, true}},
        CaptureCase{"Return",
                    {true, false, false},
                    Qt::Key_Return,
                    Qt::ControlModifier,
                    {},
                    "Enter",
                    {true, false, false}},
        CaptureCase{"keypad Enter",
                    {true, false, false},
                    Qt::Key_Enter,
                    Qt::ControlModifier | Qt::KeypadModifier,
                    {},
                    "テンキーEnter",
                    {true, false, false}},
        CaptureCase{"keypad 5",
                    {false, false, false},
                    Qt::Key_5,
                    Qt::KeypadModifier,
                    {},
                    "テンキー5",
                    {false, false, false}},
        CaptureCase{"left arrow",
                    {false, false, false},
                    Qt::Key_Left,
                    Qt::ShiftModifier,
                    {},
                    "←",
                    {false, false, true}},
        // Shift+1 arrives as "!"; the layout names the key, whatever the symbol.
        CaptureCase{"Shift+1 by the layout",
                    {false, false, false},
                    Qt::Key_Exclam,
                    Qt::ShiftModifier,
                    49,
                    "1",
                    {false, false, true}},
        // The layout knows better than the US table: on a Japanese keyboard "@" is its own key.
        CaptureCase{"@ by the layout",
                    {false, false, false},
                    Qt::Key_At,
                    kNone,
                    192,
                    "ﾀ",
                    {false, false, false}},
        CaptureCase{"@ without a layout",
                    {false, false, false},
                    Qt::Key_At,
                    Qt::ShiftModifier,
                    {},
                    "2",
                    {false, false, true}},
        CaptureCase{"semicolon (VK_OEM_1)",
                    {false, false, false},
                    Qt::Key_Semicolon,
                    Qt::ControlModifier,
                    {},
                    "ｺ",
                    {true, false, false}}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) {
        // The descriptions contain spaces and symbols that gtest does not accept in test names, so
        // the index is used instead.
        return "case" + std::to_string(info.index);
    });

// A refused capture returns false, leaves the whole state equal to what it was, and emits no
// stateChanged.
TEST(CaptureRefusal, KeysWithoutANameLeaveEverythingAsItWas)
{
    FakeGlobalHotkey hotkey;
    HotkeyController controller(&hotkey);
    controller.setKeyText(QStringLiteral("F9"));
    controller.setModifiers(false, true, false);
    const HotkeyState before = controller.state();
    QSignalSpy changed(&controller, &HotkeyController::stateChanged);

    // A media key, the Windows key and an unknown key have no name in the table.
    for (int key : {int(Qt::Key_VolumeUp), int(Qt::Key_Meta), int(Qt::Key_unknown)})
        EXPECT_FALSE(controller.captureKey(key, Qt::ControlModifier)) << key;

    EXPECT_EQ(controller.state(), before);
    EXPECT_EQ(changed.count(), 0);
}

TEST(CaptureRefusal, TheContextMenuKeyIsNotTakenEvenWhereTheLayoutGivesItACode)
{
    // Windows reports the key as VK_APPS (93), whose one-character name would be "]".
    for (const std::optional<int> native : {std::optional<int>(93), std::optional<int>()}) {
        // A fresh fake and controller for each native answer, so one round's state cannot leak
        // into the next.
        FakeGlobalHotkey hotkey;
        hotkey.nativeAnswer = native;
        HotkeyController controller(&hotkey);
        controller.setKeyText(QStringLiteral("F12"));
        controller.setModifiers(true, false, false);
        const HotkeyState before = controller.state();
        QSignalSpy changed(&controller, &HotkeyController::stateChanged);

        // The key is refused with and without Shift, and whether or not the layout answers 93.
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)})
            EXPECT_FALSE(controller.captureKey(Qt::Key_Menu, modifiers, 135, 93));

        EXPECT_EQ(controller.state(), before);
        EXPECT_EQ(changed.count(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The modifier table: m = Ctrl + 2 × Alt + 4 × Shift gives the MOD_* flags.

struct ModifierRow
{
    // The index of the row, used only to name the test.
    int m;
    Boxes boxes;
    unsigned flags; // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4
};

class ModifierTable : public ::testing::TestWithParam<ModifierRow>
{
};

// Checks the same mapping twice: once through hotkeyModifiers directly, and once through the flags
// that setEnabled hands to the fake together with the field's key.
TEST_P(ModifierTable, TheBoxesGiveTheSystemModifiers)
{
    const ModifierRow& row = GetParam();
    EXPECT_EQ(hotkeyModifiers(row.boxes.ctrl, row.boxes.alt, row.boxes.shift).toInt(), row.flags);

    // … and turning on registers exactly those, with the field's key.
    FakeGlobalHotkey hotkey;
    HotkeyController controller(&hotkey);
    controller.setKeyText(QStringLiteral("F12"));
    controller.setModifiers(row.boxes.ctrl, row.boxes.alt, row.boxes.shift);
    ASSERT_TRUE(controller.setEnabled(true));
    ASSERT_EQ(hotkey.registrations.size(), 1u);
    // The field's "F12" has to arrive as virtual key 123.
    EXPECT_EQ(hotkey.registrations[0].virtualKey, 123);
    EXPECT_EQ(hotkey.registrations[0].modifiers.toInt(), row.flags);
}

// For example, m = 5 means Ctrl and Shift, so the flags are MOD_CONTROL 2 + MOD_SHIFT 4 = 6.
// Likewise m = 6 means Alt and Shift, giving 1 + 4 = 5.
INSTANTIATE_TEST_SUITE_P(AllEight, ModifierTable,
                         ::testing::Values(ModifierRow{0, {false, false, false}, 0},
                                           ModifierRow{1, {true, false, false}, 2},
                                           ModifierRow{2, {false, true, false}, 1},
                                           ModifierRow{3, {true, true, false}, 3},
                                           ModifierRow{4, {false, false, true}, 4},
                                           ModifierRow{5, {true, false, true}, 6},
                                           ModifierRow{6, {false, true, true}, 5},
                                           ModifierRow{7, {true, true, true}, 7}),
                         [](const ::testing::TestParamInfo<ModifierRow>& info) {
                             return "m" + std::to_string(info.param.m);
                         });

// ---------------------------------------------------------------------------------------------
// The on/off rule

TEST(OnOffRule, OnLocksTheFieldAndTheBoxesAndOffUnlocksThem)
{
    // Ctrl and Shift with F11, then turned on.
    FakeGlobalHotkey hotkey;
    HotkeyController controller(&hotkey);
    controller.setKeyText(QStringLiteral("F11"));
    controller.setModifiers(true, false, true);

    // setEnabled returns whether the box is on afterwards. That is why turning off later returns
    // false, and why a refused registration also returns false.
    ASSERT_TRUE(controller.setEnabled(true));
    EXPECT_TRUE(controller.state().checked);
    EXPECT_FALSE(controller.state().editable);

    // Nothing changes the field or the boxes while on: not the settings, not a key press.
    const HotkeyState locked = controller.state();
    // While on, each setter and captureKey returns false and leaves the state untouched.
    EXPECT_FALSE(controller.setKeyText(QStringLiteral("F2")));
    EXPECT_FALSE(controller.setModifiers(false, true, false));
    EXPECT_FALSE(controller.captureKey(Qt::Key_F3, Qt::AltModifier));
    EXPECT_EQ(controller.state(), locked);
    EXPECT_EQ(controller.state().keyText, QStringLiteral("F11"));

    EXPECT_FALSE(controller.setEnabled(false));
    EXPECT_FALSE(controller.state().checked);
    EXPECT_TRUE(controller.state().editable);
    // Once off, capture works again and the field follows the new key.
    EXPECT_TRUE(controller.captureKey(Qt::Key_F3, Qt::AltModifier));
    EXPECT_EQ(controller.state().keyText, QStringLiteral("F3"));
}

TEST(OnOffRule, RegisteringAndListeningComeAndGoInPairs)
{
    FakeGlobalHotkey hotkey;
    HotkeyController controller(&hotkey);
    QSignalSpy changes(&controller, &HotkeyController::changeRequested);

    // Off while off (a click on a modifier box runs the rule too): nothing to undo.
    controller.setEnabled(false);
    controller.setModifiers(false, true, false);
    // Turning off while already off removes nothing.
    EXPECT_EQ(hotkey.unregistrations, 0);

    controller.setEnabled(true);
    // Turning on while already on does not register a second time.
    controller.setEnabled(true); // on again while on: not a second registration
    EXPECT_EQ(hotkey.registrations.size(), 1u);
    hotkey.press();
    EXPECT_EQ(changes.count(), 1); // one listener, one change per press

    controller.setEnabled(false);
    controller.setEnabled(false);
    // Two offs in a row remove the registration only once.
    EXPECT_EQ(hotkey.unregistrations, 1);
    EXPECT_FALSE(hotkey.registered);

    hotkey.press(); // nobody listens any more
    EXPECT_EQ(changes.count(), 1);

    controller.setEnabled(true);
    hotkey.press();
    hotkey.press();
    EXPECT_EQ(changes.count(), 3);
    // Turning on again after an off is a new registration, and a single listener again gives one
    // change per press.
    EXPECT_EQ(hotkey.registrations.size(), 2u);
}

TEST(OnOffRule, StartUpRestoresTheKeyAndBoxesBeforeTurningOn)
{
    FakeGlobalHotkey hotkey;
    HotkeyController controller(&hotkey);
    // The order of start-up: Key, Ctrl, Alt, Shift, then Enabled.
    controller.setKeyText(QStringLiteral("テンキー7"));
    controller.setModifiers(false, true, true);
    ASSERT_TRUE(controller.setEnabled(true));
    ASSERT_EQ(hotkey.registrations.size(), 1u);
    // The keypad-prefixed text is expected to arrive as virtual key 103, with Alt and Shift from
    // the boxes.
    EXPECT_EQ(hotkey.registrations[0].virtualKey, 103);
    EXPECT_EQ(hotkey.registrations[0].modifiers, M::Alt | M::Shift);
}

struct FailureCase
{
    // The fake's first answer to setEnabled(true).
    HotkeyResult result;
    // The exact text expected both in lastError and in the registrationFailed signal.
    const char* told; // what the user reads
};

class Refusal : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(Refusal, IsToldToTheUserAndTheBoxGoesBackOff)
{
    const FailureCase& c = GetParam();
    FakeGlobalHotkey hotkey;
    // The queued result answers the first registration, so the second setEnabled below is no
    // longer refused.
    hotkey.answers.push_back(c.result);
    HotkeyController controller(&hotkey);
    QSignalSpy failures(&controller, &HotkeyController::registrationFailed);
    QSignalSpy changes(&controller, &HotkeyController::changeRequested);

    EXPECT_FALSE(controller.setEnabled(true));

    const HotkeyState& s = controller.state();
    EXPECT_FALSE(s.checked);
    EXPECT_TRUE(s.editable);
    // A refusal given at once also clears pending, so the box ends off and editable.
    EXPECT_FALSE(s.pending);
    EXPECT_EQ(s.lastError, QString::fromUtf8(c.told));
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures[0][0].toString(), QString::fromUtf8(c.told));
    // Nothing was installed, so there is nothing to remove and nothing listens.
    EXPECT_EQ(hotkey.unregistrations, 0);
    hotkey.press();
    EXPECT_EQ(changes.count(), 0);

    // The next attempt that works clears the message.
    EXPECT_TRUE(controller.setEnabled(true));
    EXPECT_TRUE(controller.state().lastError.isEmpty());
}

// The combination text passed to refused appears at the start of the expected message.
// ServerRefusedGrab also passes "2", which the expected message quotes as well. NoXServer carries
// no combination, and its message names none.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Refusal,
    ::testing::Values(
        FailureCase{HotkeyResult::refused(HotkeyOutcome::Taken, QStringLiteral("fake"),
                                          HotkeyReason::HeldByAnotherProgram,
                                          QStringLiteral("Ctrl+F12")),
                    "Ctrl+F12 はほかのプログラムがすでにホットキーとして使っています。"
                    "別の組み合わせを選んでください。"},
        FailureCase{HotkeyResult::refused(HotkeyOutcome::Reserved, QStringLiteral("fake"),
                                          HotkeyReason::ReservedCombination,
                                          QStringLiteral("Ctrl+Alt+F1")),
                    "Ctrl+Alt+F1 はシステムが画面（仮想端末）の切り替えなどに使うため、ホットキーに"
                    "できません。別の組み合わせを選んでください。"},
        FailureCase{HotkeyResult::refused(HotkeyOutcome::NoSuchKey, QStringLiteral("fake"),
                                          HotkeyReason::KeyNotOnKeyboard,
                                          QStringLiteral("Ctrl+F12")),
                    "Ctrl+F12 のキーがいまのキーボード配置にないため、ホットキーにできません。"
                    "別のキーを選んでください。"},
        FailureCase{HotkeyResult::refused(HotkeyOutcome::Unsupported, QStringLiteral("fake"),
                                          HotkeyReason::NoXServer),
                    "X サーバーに接続していないため、X11 のホットキーは使えません。"},
        FailureCase{HotkeyResult::refused(HotkeyOutcome::Failed, QStringLiteral("fake"),
                                          HotkeyReason::ServerRefusedGrab,
                                          QStringLiteral("Ctrl+F12"), QStringLiteral("2")),
                    "X サーバーが Ctrl+F12 の登録を受け付けませんでした（エラー 2）。"}));

// An empty field is refused before the fake is asked: nothing is registered, one failure is told,
// and the field stays editable.
TEST(OnOffRule, AFieldWithoutAKeyIsToldInsteadOfRegistered)
{
    FakeGlobalHotkey hotkey;
    HotkeyController controller(&hotkey);
    controller.setKeyText(QString());
    QSignalSpy failures(&controller, &HotkeyController::registrationFailed);

    EXPECT_FALSE(controller.setEnabled(true));
    EXPECT_TRUE(hotkey.registrations.empty());
    EXPECT_EQ(failures.count(), 1);
    EXPECT_TRUE(controller.state().editable);
}

// A pending answer keeps the box on and locked, and setEnabled returns true. A later registered
// answer then clears pending without a new registration.
TEST(OnOffRule, APendingRegistrationStaysOnUntilTheDesktopAnswers)
{
    FakeGlobalHotkey hotkey;
    hotkey.answers.push_back(HotkeyResult::pending(QStringLiteral("fake")));
    HotkeyController controller(&hotkey);
    QSignalSpy failures(&controller, &HotkeyController::registrationFailed);
    QSignalSpy changes(&controller, &HotkeyController::changeRequested);

    EXPECT_TRUE(controller.setEnabled(true));
    EXPECT_TRUE(controller.state().pending);
    EXPECT_FALSE(controller.state().editable);

    hotkey.answer(HotkeyResult::registered(QStringLiteral("fake")));
    EXPECT_FALSE(controller.state().pending);
    EXPECT_TRUE(controller.state().checked);
    EXPECT_EQ(failures.count(), 0);
    hotkey.press();
    EXPECT_EQ(changes.count(), 1);
}

TEST(OnOffRule, AKeyLeftToTheUserIsToldOnceAndTheBoxStaysOn)
{
    // The expected notice quotes the combination given to awaitingUser, here Ctrl+F12.
    const QString notice =
        QStringLiteral("このデスクトップでは、ホットキーのキーをデスクトップの設定で割り当て"
                       "ます。デスクトップの設定のキーボードショートカットで、「ヴェルノア」"
                       "（Vernoa）の「壁紙を変更」に Ctrl+F12 を割り当ててください。割り当てると、"
                       "ヴェルノアを起動し直さなくてもそのキーで壁紙を変更できます。");
    const HotkeyResult awaiting = HotkeyResult::awaitingUser(
        QStringLiteral("fake"), HotkeyReason::AssignInDesktopSettings, QStringLiteral("Ctrl+F12"));
    // The desktop says so at once, or as its later answer.
    for (const bool atOnce : {true, false}) {
        FakeGlobalHotkey hotkey;
        hotkey.answers.push_back(atOnce ? awaiting : HotkeyResult::pending(QStringLiteral("fake")));
        HotkeyController controller(&hotkey);
        QSignalSpy notices(&controller, &HotkeyController::registrationNotice);
        QSignalSpy failures(&controller, &HotkeyController::registrationFailed);
        QSignalSpy changes(&controller, &HotkeyController::changeRequested);

        EXPECT_TRUE(controller.setEnabled(true));
        if (!atOnce)
            hotkey.answer(awaiting);

        ASSERT_EQ(notices.count(), 1) << atOnce;
        EXPECT_EQ(notices[0][0].toString(), notice);
        EXPECT_EQ(failures.count(), 0);
        const HotkeyState& s = controller.state();
        EXPECT_TRUE(s.checked);
        EXPECT_TRUE(s.pending);
        EXPECT_FALSE(s.editable);
        EXPECT_TRUE(s.lastError.isEmpty());
        EXPECT_TRUE(controller.hotkeySettings().enabled);
        // A key left to the user keeps the box on, pending and locked, with settings still
        // enabled; nothing is unregistered.
        EXPECT_EQ(hotkey.unregistrations, 0); // still asked for: the key works once assigned

        // The user assigned the key: it works, without turning anything off and on.
        hotkey.answer(HotkeyResult::registered(QStringLiteral("fake")));
        EXPECT_FALSE(controller.state().pending);
        EXPECT_TRUE(controller.state().checked);
        hotkey.press();
        EXPECT_EQ(changes.count(), 1);
        // The later registered answer brings no second notice, and a press now reaches the
        // listener.
        EXPECT_EQ(notices.count(), 1);
        EXPECT_EQ(hotkey.registrations.size(), 1U);
    }
}

// Starts pending, so the desktop's reassignment arrives while the registration is outstanding.
TEST(OnOffRule, AKeyAssignedInTheDesktopsSettingsShowsInTheFieldAndIsKept)
{
    FakeGlobalHotkey hotkey;
    hotkey.answers.push_back(HotkeyResult::pending(QStringLiteral("fake")));
    HotkeyController controller(&hotkey);
    ASSERT_TRUE(controller.setEnabled(true));
    ASSERT_TRUE(controller.state().pending);

    // Ctrl+Alt+W (W is 0x57), chosen by the user in the desktop's shortcut settings.
    hotkey.reassign(0x57, HotkeyModifier::Control | HotkeyModifier::Alt);
    EXPECT_EQ(controller.state().keyText, QStringLiteral("W"));
    EXPECT_TRUE(controller.state().ctrl);
    EXPECT_TRUE(controller.state().alt);
    EXPECT_FALSE(controller.state().shift);
    EXPECT_FALSE(controller.state().pending);
    EXPECT_TRUE(controller.state().checked);
    EXPECT_FALSE(controller.state().editable);
    const HotkeySettings kept = controller.hotkeySettings();
    EXPECT_EQ(kept.keyText, QStringLiteral("W"));
    EXPECT_TRUE(kept.enabled);
    // Still one registration: the desktop moved the key, nothing was registered again.
    EXPECT_EQ(hotkey.registrations.size(), 1U);

    // Once off, a late report from the desktop changes nothing.
    controller.setEnabled(false);
    // After turning off, a reassignment changes neither the field nor the boxes.
    hotkey.reassign(0x7B, HotkeyModifier::Shift);
    EXPECT_EQ(controller.state().keyText, QStringLiteral("W"));
    EXPECT_FALSE(controller.state().shift);
}

TEST(OnOffRule, ALaterRefusalOrLossTurnsTheBoxOffAndTellsTheUser)
{
    // The later refusal is tried after both a pending and a registered first answer, and both must
    // end the same way.
    for (const HotkeyResult& first : {HotkeyResult::pending(QStringLiteral("fake")),
                                      HotkeyResult::registered(QStringLiteral("fake"))}) {
        FakeGlobalHotkey hotkey;
        hotkey.answers.push_back(first);
        HotkeyController controller(&hotkey);
        QSignalSpy failures(&controller, &HotkeyController::registrationFailed);
        QSignalSpy changes(&controller, &HotkeyController::changeRequested);
        ASSERT_TRUE(controller.setEnabled(true));

        const QString reason = QStringLiteral("Ctrl+F12 の登録はデスクトップで取り消されました。");
        hotkey.answer(HotkeyResult::refused(HotkeyOutcome::Failed, QStringLiteral("fake"),
                                            HotkeyReason::PortalCancelled,
                                            QStringLiteral("Ctrl+F12")));

        EXPECT_FALSE(controller.state().checked);
        EXPECT_TRUE(controller.state().editable);
        EXPECT_EQ(controller.state().lastError, reason);
        ASSERT_EQ(failures.count(), 1);
        EXPECT_EQ(failures[0][0].toString(), reason);
        // Even a registration that was still pending counts as installed: the refusal removes it
        // exactly once.
        EXPECT_EQ(hotkey.unregistrations, 1); // what was installed is removed
        hotkey.press();
        EXPECT_EQ(changes.count(), 0);
    }
}

// The box shows whether the hotkey works now, while the kept setting records the user's choice. A
// refusal turns the box off but leaves the choice kept; only the user turning off clears it.
TEST(OnOffRule, TheChoiceToUseTheHotkeyOutlivesACombinationThatCannotBeHad)
{
    const auto taken = [] {
        return HotkeyResult::refused(HotkeyOutcome::Taken, QStringLiteral("fake"),
                                     HotkeyReason::HeldByAnotherProgram,
                                     QStringLiteral("Ctrl+F12"));
    };
    const auto registered = [] {
        return HotkeyResult::registered(QStringLiteral("fake"));
    };
    const auto pending = [] {
        return HotkeyResult::pending(QStringLiteral("fake"));
    };
    enum class Then
    {
        Nothing,
        DesktopRefuses, // the desktop's later answer, or the key taken away
        UserTurnsOff,
        UserTurnsOnAgain, // the key is free again
    };
    const struct
    {
        const char* what;
        // Queued before the one setEnabled(true); with no value, setEnabled is never called.
        std::optional<HotkeyResult> firstAnswer; // none: never turned on
        Then then;
        bool box;
        // Compared with hotkeySettings().enabled, which is what would be saved.
        bool kept; // what the settings keep
    } cases[] = {
        {"never turned on", std::nullopt, Then::Nothing, false, false},
        {"registered", registered(), Then::Nothing, true, true},
        {"taken by another program", taken(), Then::Nothing, false, true},
        {"taken, then turned on again", taken(), Then::UserTurnsOnAgain, true, true},
        {"taken, then turned on again and off", taken(), Then::UserTurnsOff, false, false},
        {"pending, then refused", pending(), Then::DesktopRefuses, false, true},
        {"registered, then taken away", registered(), Then::DesktopRefuses, false, true},
        {"registered, then turned off", registered(), Then::UserTurnsOff, false, false},
    };
    // Each case uses a new fake and controller.
    for (const auto& c : cases) {
        FakeGlobalHotkey hotkey;
        HotkeyController controller(&hotkey);
        if (c.firstAnswer) {
            hotkey.answers.push_back(*c.firstAnswer);
            controller.setEnabled(true);
        }
        switch (c.then) {
        case Then::Nothing:
            break;
        case Then::DesktopRefuses:
            hotkey.answer(taken());
            break;
        case Then::UserTurnsOff:
            // A refused case is turned on again first, so the off comes from a box that is on. The
            // answer queue is empty by then, and the table expects that attempt to succeed, as in
            // "taken, then turned on again and off": box false, kept false.
            if (!controller.state().checked)
                controller.setEnabled(true);
            controller.setEnabled(false);
            break;
        case Then::UserTurnsOnAgain:
            controller.setEnabled(true);
            break;
        }
        EXPECT_EQ(controller.state().checked, c.box) << c.what;
        EXPECT_EQ(controller.hotkeySettings().enabled, c.kept) << c.what;
    }
}

// An answer that arrives when nothing was asked for is not told to the user and sets no error.
TEST(OnOffRule, AnswersArrivingWhileOffAreIgnored)
{
    FakeGlobalHotkey hotkey;
    HotkeyController controller(&hotkey);
    QSignalSpy failures(&controller, &HotkeyController::registrationFailed);
    hotkey.answer(HotkeyResult::refused(HotkeyOutcome::Failed, QStringLiteral("fake"),
                                        HotkeyReason::PortalNotBound, QStringLiteral("Ctrl+F12")));
    EXPECT_EQ(failures.count(), 0);
    EXPECT_TRUE(controller.state().lastError.isEmpty());
}

TEST(OnOffRule, TheStateSaysWhetherTheSessionCanHaveAHotkey)
{
    // A fake that reports no support, with the reason for it.
    FakeGlobalHotkey unsupported;
    unsupported.supported = false;
    unsupported.unsupportedBecause = HotkeyReason::WaylandWithoutPortal;
    HotkeyController a(&unsupported);
    EXPECT_FALSE(a.state().supported);
    // The reason, and what to use instead: a desktop shortcut that runs the change command.
    EXPECT_TRUE(a.state().unsupportedReason.startsWith(QStringLiteral(
        "このデスクトップ（Wayland）には、ほかのプログラムにグローバルホットキーを登録させる")));
    EXPECT_TRUE(a.state().unsupportedReason.contains(QStringLiteral("vernoa --change")));

    // A controller without any hotkey mechanism also reports no support, names the same command
    // instead, and refuses setEnabled(true) with one failure signal.
    HotkeyController none(nullptr);
    EXPECT_FALSE(none.state().supported);
    EXPECT_TRUE(none.state().unsupportedReason.contains(QStringLiteral("vernoa --change")));
    QSignalSpy failures(&none, &HotkeyController::registrationFailed);
    EXPECT_FALSE(none.setEnabled(true));
    EXPECT_EQ(failures.count(), 1);
}

TEST(OnOffRule, DestroyingTheControllerWhileOnGivesTheKeyBack)
{
    FakeGlobalHotkey hotkey;
    {
        HotkeyController controller(&hotkey);
        controller.setEnabled(true);
    }
    // Destroying the controller while on unregisters exactly once and leaves nothing registered.
    EXPECT_EQ(hotkey.unregistrations, 1);
    EXPECT_FALSE(hotkey.registered);
}

} // namespace
