#include "GlobalHotkey.h"

#include "common/KeyNames.h"
#include "platform/AnsiCodePage.h"

namespace vernoa {

namespace {
constexpr int kVkF1 = 112;
constexpr int kVkF12 = 123;
} // namespace

HotkeyResult HotkeyResult::registered(const QString& backend)
{
    return {HotkeyOutcome::Registered, backend, {}};
}

HotkeyResult HotkeyResult::pending(const QString& backend)
{
    return {HotkeyOutcome::Pending, backend, {}};
}

HotkeyResult HotkeyResult::awaitingUser(const QString& backend, const QString& whatToDo)
{
    return {HotkeyOutcome::AwaitingUser, backend, whatToDo};
}

HotkeyResult HotkeyResult::refused(HotkeyOutcome outcome, const QString& backend,
                                   const QString& reason)
{
    return {outcome, backend, reason};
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
    const std::string name = convertKey(static_cast<std::int16_t>(virtualKey), &ansiCodePage());
    if (name.empty())
        text += QString::number(virtualKey);
    else
        text += QString::fromStdString(name);
    return text;
}

bool isVirtualTerminalSwitch(int virtualKey, HotkeyModifiers modifiers)
{
    // Only Ctrl+Alt exactly: with Shift added, the keyboard map gives the plain function key.
    return modifiers == (HotkeyModifier::Control | HotkeyModifier::Alt) && virtualKey >= kVkF1 &&
           virtualKey <= kVkF12;
}

QString reservedCombinationReason(int virtualKey, HotkeyModifiers modifiers)
{
    return QStringLiteral("%1 はシステムが画面（仮想端末）の切り替えなどに使うため、ホットキーに"
                          "できません。別の組み合わせを選んでください。")
        .arg(hotkeyDisplayText(virtualKey, modifiers));
}

std::optional<HotkeyResult> GlobalHotkey::refusalBeforeRegistering(int virtualKey,
                                                                   HotkeyModifiers modifiers) const
{
    if (!isSupported())
        return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(),
                                     unsupportedReason());
    if (isVirtualTerminalSwitch(virtualKey, modifiers))
        return HotkeyResult::refused(HotkeyOutcome::Reserved, backendName(),
                                     reservedCombinationReason(virtualKey, modifiers));
    return std::nullopt;
}

} // namespace vernoa
