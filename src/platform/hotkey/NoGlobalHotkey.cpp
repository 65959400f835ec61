#include "NoGlobalHotkey.h"

namespace vernoa {

NoGlobalHotkey::NoGlobalHotkey(QString reason, QObject* parent)
    : GlobalHotkey(parent), m_reason(std::move(reason))
{
}

QString NoGlobalHotkey::backendName() const
{
    return QStringLiteral("なし");
}

HotkeyResult NoGlobalHotkey::registerHotkey(int virtualKey, HotkeyModifiers modifiers)
{
    Q_UNUSED(virtualKey)
    Q_UNUSED(modifiers)
    return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(), m_reason);
}

} // namespace vernoa
