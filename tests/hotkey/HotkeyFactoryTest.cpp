// Which mechanism a session gets, what "none" says, and the texts shared by the mechanisms.
#include "hotkey/HotkeyPrinters.h"
#include "platform/hotkey/GlobalHotkeyFactory.h"
#include "platform/hotkey/NoGlobalHotkey.h"
#include "texts/HotkeyTexts.h"

#include <gtest/gtest.h>

using namespace vernoa;

namespace {

// One row per session shape: a label for failure messages, the session handed to
// chooseHotkeyBackend, and the backend it should pick.
struct SessionRow
{
    const char* what;
    HotkeySession session;
    HotkeyBackend expected;
};

class BackendChoice : public ::testing::TestWithParam<SessionRow>
{
};

TEST_P(BackendChoice, FollowsTheSession)
{
    // The row's label is streamed after the check so a failure names the session shape, not only
    // the generated row name.
    EXPECT_EQ(hotkeyBackendId(chooseHotkeyBackend(GetParam().session)),
              hotkeyBackendId(GetParam().expected))
        << GetParam().what;
}

// qpaPlatform, x11Connection, waylandSession, sessionBus, portalShortcuts, kdeGlobalAccel,
// customShortcuts
INSTANTIATE_TEST_SUITE_P(
    Sessions, BackendChoice,
    ::testing::Values(
        SessionRow{"X11 desktop", {"xcb", true, false, true, false}, HotkeyBackend::X11},
        SessionRow{"X11 desktop that also has the portal",
                   {"xcb", true, false, true, true},
                   HotkeyBackend::X11},
        SessionRow{"X11 without a bus", {"xcb", true, false, false, false}, HotkeyBackend::X11},
        SessionRow{
            "Wayland with the portal", {"wayland", false, true, true, true}, HotkeyBackend::Portal},
        // XWayland: the grab would succeed but only fire while an X11 window has the focus.
        SessionRow{
            "XWayland with the portal", {"xcb", true, true, true, true}, HotkeyBackend::Portal},
        SessionRow{
            "XWayland without the portal", {"xcb", true, true, true, false}, HotkeyBackend::None},
        SessionRow{"Wayland without the portal",
                   {"wayland", false, true, true, false},
                   HotkeyBackend::None},
        SessionRow{"the Wayland plugin alone says Wayland",
                   {"wayland", false, false, false, false},
                   HotkeyBackend::None},
        SessionRow{"portal seen without a bus is no portal",
                   {"wayland", false, true, false, true},
                   HotkeyBackend::None},
        SessionRow{"headless", {"offscreen", false, false, false, false}, HotkeyBackend::None},
        // Plasma owns the keys on X11 and Wayland alike; its portal 5.27 binds none.
        SessionRow{"Plasma on X11",
                   {"xcb", true, false, true, false, true, false},
                   HotkeyBackend::KGlobalAccel},
        SessionRow{"Plasma on Wayland with its portal",
                   {"wayland", false, true, true, true, true, false},
                   HotkeyBackend::KGlobalAccel},
        SessionRow{"KGlobalAccel seen without a bus is none",
                   {"xcb", true, false, false, false, true, false},
                   HotkeyBackend::X11},
        // GNOME before 48 has no GlobalShortcuts portal: its own custom shortcuts.
        SessionRow{"GNOME on Wayland",
                   {"wayland", false, true, true, false, false, true},
                   HotkeyBackend::CustomShortcut},
        SessionRow{"GNOME 48 on Wayland with the portal",
                   {"wayland", false, true, true, true, false, true},
                   HotkeyBackend::Portal},
        SessionRow{"GNOME on X11 keeps the key grab",
                   {"xcb", true, false, true, false, false, true},
                   HotkeyBackend::X11}),
    [](const ::testing::TestParamInfo<SessionRow>& info) {
        // Rows are named by their index because the labels contain spaces and punctuation, which
        // GoogleTest does not accept in test names.
        return "row" + std::to_string(info.index);
    });

// A one-variable environment per row; passing nullptr as the last argument leaves sessionBus
// false, so neither the portal nor KGlobalAccel can be picked, and the choice falls to X11 exactly
// when no Wayland session is seen.
TEST(BackendChoice, TheEnvironmentTellsWayland)
{
    struct Row
    {
        const char* variable;
        const char* value;
        bool wayland;
    };
    // The "Wayland " row has a capital and a trailing space and still counts as Wayland, so the
    // value is matched loosely; DISPLAY alone never means Wayland.
    for (const Row& row :
         {Row{"WAYLAND_DISPLAY", "wayland-0", true}, Row{"XDG_SESSION_TYPE", "wayland", true},
          Row{"XDG_SESSION_TYPE", "Wayland ", true}, Row{"XDG_SESSION_TYPE", "x11", false},
          Row{"DISPLAY", ":0", false}}) {
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(row.variable), QString::fromLatin1(row.value));
        const HotkeySession s = describeHotkeySession(env, QStringLiteral("xcb"), true, nullptr);
        EXPECT_EQ(s.waylandSession, row.wayland) << row.variable << "=" << row.value;
        EXPECT_FALSE(s.sessionBus);
        // With x11Connection true and no bus, a Wayland session gives None rather than X11, for
        // the reason given on the XWayland rows.
        EXPECT_EQ(chooseHotkeyBackend(s) == HotkeyBackend::X11, !row.wayland);
    }
}

// A default-built HotkeyResult must read as Failed, and neither ok() nor accepted() may hold for
// it.
TEST(HotkeyResultDefault, AResultNobodyFilledInIsAFailure)
{
    // What a signal's argument that did not convert gives: never taken for a registration.
    const HotkeyResult r;
    EXPECT_EQ(r.code, HotkeyOutcome::Failed);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.accepted());
    // An empty QVariant converts to a default-built HotkeyResult, so it must carry Failed too.
    EXPECT_EQ(QVariant().value<HotkeyResult>().code, HotkeyOutcome::Failed);
}

// Per the session table, XWayland without the portal has no mechanism, so the factory is expected
// to hand back the NoGlobalHotkey fallback.
TEST(NoHotkey, EveryRegistrationSaysWhy)
{
    const HotkeySession xwayland{QStringLiteral("xcb"), true, true, true, false};
    const std::unique_ptr<GlobalHotkey> hotkey = createGlobalHotkey(xwayland);
    ASSERT_NE(dynamic_cast<NoGlobalHotkey*>(hotkey.get()), nullptr);
    EXPECT_FALSE(hotkey->isSupported());
    EXPECT_TRUE(texts::hotkeyRefusal(hotkey->unsupported()).contains(QStringLiteral("Wayland")));

    // Registering on the fallback is refused as Unsupported with the same text the object gives up
    // front, and leaves nothing registered.
    const HotkeyResult r = hotkey->registerHotkey(123, HotkeyModifier::Control);
    EXPECT_EQ(r.code, HotkeyOutcome::Unsupported);
    EXPECT_FALSE(r.accepted());
    EXPECT_EQ(texts::hotkeyRefusal(r), texts::hotkeyRefusal(hotkey->unsupported()));
    EXPECT_FALSE(hotkey->isRegistered());

    const HotkeySession headless{QStringLiteral("offscreen"), false, false, false, false};
    // Builds the refusal text for a session's no-hotkey reason, so two sessions can be compared on
    // what the user is told.
    const auto told = [](const HotkeySession& s) {
        return texts::hotkeyRefusal(
            HotkeyResult::refused(HotkeyOutcome::Unsupported, {}, noHotkeyReason(s)));
    };
    EXPECT_FALSE(told(headless).isEmpty());
    // Headless and XWayland must give different, non-empty explanations.
    EXPECT_NE(told(headless), told(xwayland));
}

// A key code and modifiers, the display text they must produce, and whether the combination counts
// as a virtual terminal switch.
struct TextRow
{
    int vk;
    HotkeyModifiers modifiers;
    const char* text;
    bool vtSwitch;
};

class CombinationText : public ::testing::TestWithParam<TextRow>
{
};

TEST_P(CombinationText, NamesTheCombinationAndKnowsTheTerminalKeys)
{
    EXPECT_EQ(hotkeyDisplayText(GetParam().vk, GetParam().modifiers),
              QString::fromUtf8(GetParam().text));
    EXPECT_EQ(isVirtualTerminalSwitch(GetParam().vk, GetParam().modifiers), GetParam().vtSwitch);
}

using M = HotkeyModifier;

// Per these rows, 112 shows as F1, 123 as F12 and 124 as F13; only Ctrl+Alt with F1 through F12
// and no Shift is a terminal switch, so F13, Alt alone and an added Shift are not.
INSTANTIATE_TEST_SUITE_P(
    Combinations, CombinationText,
    ::testing::Values(TextRow{123, M::Control, "Ctrl+F12", false},
                      TextRow{112, M::Control | M::Alt, "Ctrl+Alt+F1", true},
                      TextRow{123, M::Control | M::Alt, "Ctrl+Alt+F12", true},
                      TextRow{124, M::Control | M::Alt, "Ctrl+Alt+F13", false},
                      // With Shift the keyboard map gives the plain function key.
                      TextRow{112, M::Control | M::Alt | M::Shift, "Ctrl+Alt+Shift+F1", false},
                      TextRow{112, M::Alt, "Alt+F1", false},
                      TextRow{108, M::Shift, "Shift+テンキーEnter", false},
                      TextRow{65, M::None, "A", false}));

// The refusal for a reserved combination opens with the combination's display text followed by a
// space, here Ctrl+Alt+F1.
TEST(CombinationText, TheReservedReasonNamesTheCombination)
{
    EXPECT_TRUE(texts::hotkeyRefusal(reservedCombination({}, 112, M::Control | M::Alt))
                    .startsWith(QStringLiteral("Ctrl+Alt+F1 ")));
}

} // namespace
