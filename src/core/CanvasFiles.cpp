#include "CanvasFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace vernoa {

namespace {

const QString kSpanned = QStringLiteral("WallPaper-spanned.bmp");
const QString kMonitorPrefix = QStringLiteral("WallPaper@");
const QString kBmp = QStringLiteral(".bmp");

QString monitorFile(const QString& tag)
{
    return kMonitorPrefix + tag + kBmp;
}

// The characters a monitor's name keeps in its file's name.
bool keptInTag(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

// The monitor canvas file `name` stands for: the name itself for a monitor's canvas
// (WallPaper@<tag>.bmp exactly), that canvas's name for one of the two names a desktop that
// only notices a new path is handed it under (WallPaper@<tag>~A.bmp and ~B.bmp: links to the
// canvas that desktop may still show, so they go only with their monitor); empty for any
// other name. Compared character by character: a regular expression would cost the program
// its compiler's code and memory for the rest of its run.
QString canvasNamed(const QString& name)
{
    if (!name.startsWith(kMonitorPrefix) || !name.endsWith(kBmp))
        return {};
    QStringView tag = QStringView(name).sliced(kMonitorPrefix.size(),
                                               name.size() - kMonitorPrefix.size() - kBmp.size());
    if (tag.endsWith(u"~A") || tag.endsWith(u"~B"))
        tag.chop(2);
    if (tag.isEmpty() ||
        !std::all_of(tag.begin(), tag.end(), [](QChar c) { return keptInTag(c.unicode()); }))
        return {};
    return monitorFile(tag.toString());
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
        if (!keptInTag(c.unicode()))
            c = u'_';
    }
    return tag;
}

WallpaperFiles canvasFiles(const ProgramFolder& folder, const QList<Monitor>& monitors)
{
    WallpaperFiles files;
    files.primary = folder.wallpaperFile();
    for (const Monitor& monitor : monitors)
        files.desk |= monitor.placeOnSpanned();
    // Names compared regardless of case: on Windows "DISPLAY1" and "display1" are one file.
    QSet<QString> taken;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const Monitor& monitor = monitors[i];
        if (i == 0) {
            files.monitors.append(
                {monitor.name, monitor.geometry, files.primary, monitor.placeOnSpanned()});
            continue;
        }
        const QString base =
            monitor.name.isEmpty() ? QString::number(i + 1) : canvasFileTag(monitor.name);
        QString tag = base;
        for (int n = 2; taken.contains(tag.toLower()); ++n)
            tag = base + QStringLiteral("_%1").arg(n);
        taken.insert(tag.toLower());
        files.monitors.append({monitor.name, monitor.geometry, folder.filePath(monitorFile(tag)),
                               monitor.placeOnSpanned()});
    }
    if (files.severalMonitors())
        files.spanned = folder.filePath(kSpanned);
    return files;
}

QStringList removeStaleCanvasFiles(const QString& folder, const WallpaperFiles& kept)
{
    QSet<QString> keep;
    for (const MonitorCanvas& canvas : kept.monitors)
        keep.insert(QFileInfo(canvas.path).fileName());
    if (!kept.spanned.isEmpty())
        keep.insert(QFileInfo(kept.spanned).fileName());

    QStringList removed;
    const QDir dir(folder);
    // Every file, each name then matched exactly: a listing's pattern ignores case on some
    // systems, and a user's "wallpaper@home.bmp" is not ours.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString canvas = name == kSpanned ? name : canvasNamed(name);
        if (canvas.isEmpty() || keep.contains(canvas))
            continue;
        if (QFile::remove(dir.filePath(name)))
            removed << name;
    }
    return removed;
}

} // namespace vernoa
