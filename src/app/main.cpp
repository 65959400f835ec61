#include "core/AppSettings.h"
#include "core/IniSettingsFile.h"
#include "core/ProgramFolder.h"
#include "platform/PlatformServices.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vernoa"));
    QApplication::setApplicationDisplayName(QStringLiteral("ヴェルノア"));

    const vernoa::PlatformServices services = vernoa::createPlatformServices();
    const vernoa::ProgramFolder folder = vernoa::ProgramFolder::locate();
    vernoa::IniSettingsFile file(folder.settingsFile(), services.ansiCodec);
    vernoa::AppSettings::Defaults defaults;
    defaults.programFolder = folder.path;
    const vernoa::AppSettings settings = vernoa::AppSettings::read(file, defaults);

    QLabel window(QStringLiteral("ヴェルノア — %1").arg(folder.path));
    window.setWindowTitle(QStringLiteral("ヴェルノア"));
    window.show();
    return QApplication::exec();
}
