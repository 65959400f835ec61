#include "WindowsWallpaperSetter.h"

#include "Win32WallpaperSetter.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace vernoa {

Q_LOGGING_CATEGORY(lcWindowsWallpaper, "vernoa.platform.windows.wallpaper", QtWarningMsg)

QString WindowsWallpaperSetter::backendName() const
{
    return QStringLiteral("Windows");
}

void WindowsWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    // Windows wants an absolute path with its own separators.
    const QString path = QDir::toNativeSeparators(QFileInfo(imagePath).absoluteFilePath());
    const Win32WallpaperResult result = Win32WallpaperSetter().apply(path.toStdWString());
    if (result.ok) {
        done(WallpaperResult::applied(backendName(), persistsAcrossRestart()));
        return;
    }
    qCWarning(lcWindowsWallpaper) << "wallpaper refused:" << result.errorCode;
    done(WallpaperResult::failed(backendName(), QString::fromStdString(result.reason)));
}

} // namespace vernoa
