#include "InstanceLocation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vernoa {

namespace {
QString folderKey(const QString& programFolder)
{
    // The same folder reached through a symbolic link is the same program.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QString folder = QDir::cleanPath(canonical.isEmpty() ? programFolder : canonical);
    return QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}
} // namespace

InstanceLocation instanceLocation(const QString& programFolder)
{
    const QString name = QStringLiteral("vernoa-") + folderKey(programFolder);
#if defined(Q_OS_WIN)
    // Pipe names are global: the user's name keeps two users' programs apart, and the server
    // admits only its own user (QLocalServer::UserAccessOption). The temporary folder is the
    // user's own.
    const QString user = qEnvironmentVariable("USERNAME");
    const QString userKey = QString::fromLatin1(
        QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    return {name + QLatin1Char('-') + userKey,
            QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"))};
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString file = name;
    if (folder.isEmpty()) {
        // No private folder could be had: the shared temporary folder, the user named.
        folder = QDir::tempPath();
        file += QLatin1Char('-') + qEnvironmentVariable("USER");
    }
    const QDir dir(folder);
    return {dir.filePath(file), dir.filePath(file + QStringLiteral(".lock"))};
#endif
}

} // namespace vernoa
