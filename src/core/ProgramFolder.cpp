#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace vernoa {

namespace {
// Permission bits do not tell the whole story (read-only mounts, ACLs): try to create a file.
bool canCreateFilesIn(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vernoa-write-test-XXXXXX")));
    return probe.open();
}

// An installed program (a package, `cmake --install`) has its desktop entry in the share folder
// beside its bin folder. Its folder may still be writable (root running /usr/bin/vernoa), but
// files written there would outlive the package's removal.
bool isInstalled(const QString& executableFolder)
{
    return QFileInfo::exists(
        QDir(executableFolder)
            .filePath(QStringLiteral("../share/applications/io.github.vernoa.Vernoa.desktop")));
}
} // namespace

QString ProgramFolder::filePath(const QString& name) const
{
    return QDir(path).filePath(name);
}

ProgramFolder ProgramFolder::choose(const QString& executableFolder, const QString& dataFolder)
{
    if (!isInstalled(executableFolder) && canCreateFilesIn(executableFolder))
        return {QDir::cleanPath(executableFolder), true, {}};
    QDir().mkpath(dataFolder);
    ProgramFolder folder{QDir::cleanPath(dataFolder), false, {}};
    // The program runs from its folder, so a folder that is not there by the name we were given
    // has a name Qt cannot pass back to the file system (bytes that are not UTF-8, which Qt
    // shows as U+FFFD). Settings beside the program would be silently ignored: say so.
    if (!executableFolder.isEmpty() && !QFileInfo::exists(executableFolder))
        folder.notice =
            QStringLiteral("プログラムのフォルダ %1 は、名前に扱えない文字を含むため使えません。"
                           "設定と壁紙は %2 に保存します。")
                .arg(QDir::toNativeSeparators(executableFolder),
                     QDir::toNativeSeparators(folder.path));
    return folder;
}

ProgramFolder ProgramFolder::locate()
{
    return choose(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace vernoa
