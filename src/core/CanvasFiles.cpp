#include "CanvasFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace vernoa {

namespace {

const QString kSpanned = QStringLiteral("WallPaper-spanned.bmp");

QString monitorFile(const QString& tag)
{
    return QStringLiteral("WallPaper@%1.bmp").arg(tag);
}

} // namespace

QString canvasFileTag(const QString& monitorName)
{
    // Windows names its monitors in the device namespace ("\\.\DISPLAY2"); the prefix says
    // nothing about the monitor.
    static const QString kDeviceNamespace = QStringLiteral("\\\\.\\");
    QString tag = monitorName.startsWith(kDeviceNamespace)
                      ? monitorName.mid(kDeviceNamespace.size())
                      : monitorName;
    for (QChar& c : tag) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!kept)
            c = u'_';
    }
    return tag;
}

WallpaperFiles canvasFiles(const ProgramFolder& folder, const QList<Monitor>& monitors)
{
    WallpaperFiles files;
    files.primary = folder.wallpaperFile();
    for (const Monitor& monitor : monitors)
        files.desk |= monitor.geometry;
    // Names compared regardless of case: on Windows "DISPLAY1" and "display1" are one file.
    QSet<QString> taken;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const Monitor& monitor = monitors[i];
        if (i == 0) {
            files.monitors.append({monitor.name, monitor.geometry, files.primary});
            continue;
        }
        const QString base =
            monitor.name.isEmpty() ? QString::number(i + 1) : canvasFileTag(monitor.name);
        QString tag = base;
        for (int n = 2; taken.contains(tag.toLower()); ++n)
            tag = base + QStringLiteral("_%1").arg(n);
        taken.insert(tag.toLower());
        files.monitors.append({monitor.name, monitor.geometry, folder.filePath(monitorFile(tag))});
    }
    if (files.severalMonitors())
        files.spanned = folder.filePath(kSpanned);
    return files;
}

QStringList removeStaleCanvasFiles(const QString& folder, const WallpaperFiles& kept)
{
    // A monitor's canvas, or one of the two names a desktop that only notices a new path is
    // handed it under (WallPaper@<name>~A.bmp, ~B.bmp: links to the canvas that desktop may
    // still show, so they go only with their monitor).
    static const QRegularExpression canvasName(
        QStringLiteral("^(WallPaper@[A-Za-z0-9_-]+)(~[AB])?\\.bmp$"));
    QSet<QString> keep;
    for (const MonitorCanvas& canvas : kept.monitors)
        keep.insert(QFileInfo(canvas.path).fileName());
    if (!kept.spanned.isEmpty())
        keep.insert(QFileInfo(kept.spanned).fileName());

    QStringList removed;
    const QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("WallPaper@*.bmp")},
                                      QDir::Files | QDir::Hidden | QDir::System);
    names.append(dir.entryList({kSpanned}, QDir::Files | QDir::Hidden | QDir::System));
    for (const QString& name : names) {
        // Exactly the names this program writes: the listing's pattern ignores case on some
        // systems, and a user's "wallpaper@home.bmp" is not ours.
        const QRegularExpressionMatch canvas = canvasName.match(name);
        const bool ours = name == kSpanned || canvas.hasMatch();
        const QString canvasOf =
            canvas.hasMatch() ? canvas.captured(1) + QStringLiteral(".bmp") : name;
        if (!ours || keep.contains(canvasOf))
            continue;
        if (QFile::remove(dir.filePath(name)))
            removed << name;
    }
    return removed;
}

} // namespace vernoa
