/*
 * Builds HotkeyResult values through named constructors that set the outcome, the backend and only
 * the fields that outcome uses, formats a combination as the window shows it, and holds the checks
 * every mechanism runs before trying. refusalBeforeRegistering() asks the subclass's isSupported()
 * and answers with its unsupported(), then refuses Ctrl+Alt+F1…F12 as Reserved. Only a nullopt
 * from it lets a mechanism go on to its own registration.
 */
#include "GlobalHotkey.h"

#include "common/KeyNames.h"
#include "platform/AnsiCodePage.h"

namespace vernoa {

namespace {
// The bounds of the F1…F12 virtual-key codes; isVirtualTerminalSwitch() includes both ends, so all
// twelve codes from kVkF1 to kVkF12 count.
constexpr int kVkF1 = 112;
constexpr int kVkF12 = 123;
} // namespace

HotkeyResult HotkeyResult::registered(const QString& backend)
{
    HotkeyResult result;
    result.code = HotkeyOutcome::Registered;
    result.backend = backend;
    return result;
}

HotkeyResult HotkeyResult::pending(const QString& backend)
{
    HotkeyResult result;
    result.code = HotkeyOutcome::Pending;
    result.backend = backend;
    return result;
}

HotkeyResult HotkeyResult::awaitingUser(const QString& backend, HotkeyReason reason,
                                        const QString& combination)
{
    HotkeyResult result;
    result.code = HotkeyOutcome::AwaitingUser;
    result.backend = backend;
    result.reason = reason;
    result.combination = combination;
    return result;
}

// The outcome is taken as given, so the same helper serves Taken, Reserved, NoSuchKey, Unsupported
// and Failed; combination and systemText stay empty unless the reason uses them.
HotkeyResult HotkeyResult::refused(HotkeyOutcome outcome, const QString& backend,
                                   HotkeyReason reason, const QString& combination,
                                   const QString& systemText)
{
    HotkeyResult result;
    result.code = outcome;
    result.systemText = systemText;
    result.backend = backend;
    result.reason = reason;
    result.combination = combination;
    return result;
}

QString hotkeyDisplayText(int virtualKey, HotkeyModifiers modifiers)
{
    QString text;
    // The order of the boxes in the window.
    if (modifiers.testFlag(HotkeyModifier::Control))
        text += QStringLiteral("Ctrl+");
    if (modifiers.testFlag(HotkeyModifier::Alt))
        text += QStringLiteral("Alt+");
    if (modifiers.testFlag(HotkeyModifier::Shift))
        text += QStringLiteral("Shift+");
    // The key is narrowed to 16 bits for convertKey(); when it names nothing for a code N, the
    // text ends in N itself, so a combination is never shown with the key left out.
    const std::string name = convertKey(static_cast<std::int16_t>(virtualKey), &ansiCodePage());
    if (name.empty())
        text += QString::number(virtualKey);
    else
        text += QString::fromStdString(name);
    return text;
}

// Worked cases: Control|Alt with kVkF1 gives true; Control|Alt|Shift with kVkF1 gives false,
// because the flags must equal exactly; Control|Alt with kVkF12 + 1 gives false.
bool isVirtualTerminalSwitch(int virtualKey, HotkeyModifiers modifiers)
{
    // Only Ctrl+Alt exactly: with Shift added, the keyboard map gives the plain function key.
    return modifiers == (HotkeyModifier::Control | HotkeyModifier::Alt) && virtualKey >= kVkF1 &&
           virtualKey <= kVkF12;
}

HotkeyResult reservedCombination(const QString& backend, int virtualKey, HotkeyModifiers modifiers)
{
    return HotkeyResult::refused(HotkeyOutcome::Reserved, backend,
                                 HotkeyReason::ReservedCombination,
                                 hotkeyDisplayText(virtualKey, modifiers));
}

HotkeyResult GlobalHotkey::unsupported() const
{
    return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(),
                                 HotkeyReason::NoMechanism);
}

std::optional<HotkeyResult> GlobalHotkey::refusalBeforeRegistering(int virtualKey,
                                                                   HotkeyModifiers modifiers) const
{
    // Unsupported is checked first, so a session with no mechanism answers Unsupported even for
    // Ctrl+Alt+F1.
    if (!isSupported())
        return unsupported();
    if (isVirtualTerminalSwitch(virtualKey, modifiers))
        return reservedCombination(backendName(), virtualKey, modifiers);
    return std::nullopt;
}

} // namespace vernoa
