#include "LoginStart.h"

#include "dummy/NoLoginStart.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "linux/XdgAutostart.h"

#include <QStandardPaths>
#endif
#if defined(Q_OS_WIN)
#include "windows/WindowsLoginStart.h"
#endif

namespace vernoa {

std::unique_ptr<LoginStart> createLoginStart(const QString& executable)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return std::make_unique<XdgAutostart>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), executable);
#elif defined(Q_OS_WIN)
    return std::make_unique<WindowsLoginStart>(executable);
#else
    // No mechanism is wired here: the command and the menu say that starting at sign-in is
    // not available.
    Q_UNUSED(executable);
    return std::make_unique<NoLoginStart>();
#endif
}

} // namespace vernoa
