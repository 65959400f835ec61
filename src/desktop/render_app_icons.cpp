// Writes the application icon as PNG files for the freedesktop icon theme, drawn by the same
// code as the window's icon: <folder>/<size>x<size>/apps/vernoa.png.
// Usage: vernoa_render_icons <folder>
#include "AppIcons.h"

#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: vernoa_render_icons <folder>\n", stderr);
        return 2;
    }
    const QDir top(QString::fromLocal8Bit(argv[1]));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = top.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = QDir(folder).filePath(QStringLiteral("vernoa.png"));
        if (!QDir().mkpath(folder) || !vernoa::AppIcons::drawApplicationIcon(size).save(file)) {
            std::fprintf(stderr, "vernoa_render_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
