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
} // namespace

QString ProgramFolder::filePath(const QString& name) const
{
    return QDir(path).filePath(name);
}

ProgramFolder ProgramFolder::choose(const QString& executableFolder, const QString& dataFolder)
{
    if (canCreateFilesIn(executableFolder))
        return {QDir::cleanPath(executableFolder), true};
    QDir().mkpath(dataFolder);
    return {QDir::cleanPath(dataFolder), false};
}

ProgramFolder ProgramFolder::locate()
{
    return choose(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace vernoa
