/*
 * Writes or removes the Run key entry for the executable, and reports where it lives and what
 * error the key gave.
 */
#include "WindowsLoginStart.h"

#include <QDir>

namespace vernoa {

LoginStart::Result WindowsLoginStart::setEnabled(bool on)
{
    const QString where = QStringLiteral("HKEY_CURRENT_USER\\") +
                          QString::fromWCharArray(Win32RunKey::kKeyPath) +
                          QStringLiteral("\\Vernoa");
    // Win32RunKey reports success as an empty string, so any text is the failure's own words.
    const std::string error =
        m_key.setEnabled(on, QDir::toNativeSeparators(m_executable).toStdString());
    if (error.empty())
        return {Status::Done, where, {}};
    return {Status::Failed, where, QString::fromStdString(error)};
}

} // namespace vernoa
