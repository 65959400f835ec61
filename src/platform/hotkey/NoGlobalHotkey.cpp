/*
 * Stands for a desktop with no hotkey mechanism: every registration answers Unsupported with the
 * construction-time reason.
 */
#include "NoGlobalHotkey.h"

namespace vernoa {

NoGlobalHotkey::NoGlobalHotkey(HotkeyReason reason, QObject* parent)
    : GlobalHotkey(parent), m_reason(reason)
{
}

QString NoGlobalHotkey::backendName() const
{
    return QStringLiteral("なし");
}

HotkeyResult NoGlobalHotkey::unsupported() const
{
    return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(), m_reason);
}

// The key and modifiers are ignored, since nothing can be registered here.
HotkeyResult NoGlobalHotkey::registerHotkey(int virtualKey, HotkeyModifiers modifiers)
{
    Q_UNUSED(virtualKey)
    Q_UNUSED(modifiers)
    return unsupported();
}

} // namespace vernoa
