// Saves the settings file over and over with a changing counter until it is killed.
// Used by the test that kills a save at random moments.
#include "core/AppSettings.h"
#include "core/IniSettingsFile.h"
#include "platform/AnsiCodePage.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    vernoa::AppSettings settings;
    // A long folder name makes each save take long enough to be caught half-way.
    settings.wallDir = QString(4000, QLatin1Char('w'));
    for (std::int16_t i = 0;; i = static_cast<std::int16_t>((i + 1) % 30000)) {
        vernoa::IniSettingsFile file(path, &vernoa::ansiCodePage());
        settings.nowWallPaper = i;
        settings.changeTimer = QString::number(i);
        settings.write(file);
        if (!file.save())
            return 1;
        if (i == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
