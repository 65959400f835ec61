#include "InstanceLocation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#if !defined(Q_OS_WIN)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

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

#if !defined(Q_OS_WIN)
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why `folder` may not hold the instance files; empty when it is this user's alone. The
// runtime folder the session names is followed when it is a link; the folder made in the
// shared temporary folder never is.
QString whyNotPrivate(const QString& folder, bool followLink)
{
    struct stat status = {};
    const QByteArray path = QFile::encodeName(folder);
    if ((followLink ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status)) != 0)
        return QStringLiteral("%1 cannot be used: %2").arg(folder, systemError(errno));
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(folder);
    if ((status.st_mode & 077) != 0)
        return QStringLiteral("%1 is open to other users (mode %2, not 0700)")
            .arg(folder, QString::number(status.st_mode & 0777, 8).rightJustified(4, u'0'));
    return {};
}

// The user's own folder in the shared temporary folder, made here when it is missing. Its
// name is known to everyone, so another user may have made it first: then it is not used.
QString whyNotOwnTempFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0) {
        // The umask may have taken bits of the owner's own.
        ::chmod(path.constData(), 0700);
    } else if (errno != EEXIST) {
        return QStringLiteral("%1 cannot be made: %2").arg(folder, systemError(errno));
    }
    return whyNotPrivate(folder, false);
}

// The longest socket path a later start can connect to: the address holds the path and the
// closing zero.
constexpr qsizetype kLongestSocketPath = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
#endif
} // namespace

InstanceLocation instanceLocation(const QString& programFolder)
{
#if defined(Q_OS_WIN)
    return instanceLocation(programFolder, {}, QDir::tempPath());
#else
    return instanceLocation(programFolder, qEnvironmentVariable("XDG_RUNTIME_DIR"),
                            QDir::tempPath());
#endif
}

InstanceLocation instanceLocation(const QString& programFolder, const QString& runtimeFolder,
                                  const QString& tempFolder)
{
    const QString name = QStringLiteral("vernoa-") + folderKey(programFolder);
#if defined(Q_OS_WIN)
    Q_UNUSED(runtimeFolder);
    // Pipe names are global: the user's name keeps two users' programs apart, and the server
    // admits only its own user (QLocalServer::UserAccessOption). The temporary folder is the
    // user's own.
    const QString user = qEnvironmentVariable("USERNAME");
    const QString userKey = QString::fromLatin1(
        QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    return {name + QLatin1Char('-') + userKey,
            QDir(tempFolder).filePath(name + QStringLiteral(".lock")),
            {}};
#else
    // The session's runtime folder first; without one (su, cron, a system without logind), a
    // folder of the user's own in the temporary folder, named by the user's number, which no
    // environment variable can change.
    QStringList reasons;
    QString folder;
    if (runtimeFolder.isEmpty()) {
        reasons << QStringLiteral("XDG_RUNTIME_DIR is not set");
    } else if (QDir::isRelativePath(runtimeFolder)) {
        reasons
            << QStringLiteral("XDG_RUNTIME_DIR (%1) is not an absolute path").arg(runtimeFolder);
    } else {
        const QString why = whyNotPrivate(runtimeFolder, true);
        if (why.isEmpty())
            folder = runtimeFolder;
        else
            reasons << QStringLiteral("XDG_RUNTIME_DIR: ") + why;
    }
    if (folder.isEmpty()) {
        const QString own = QDir(tempFolder).filePath(QStringLiteral("vernoa-%1").arg(::geteuid()));
        const QString why = whyNotOwnTempFolder(own);
        if (why.isEmpty())
            folder = own;
        else
            reasons << why;
    }
    if (folder.isEmpty()) {
        return {{},
                {},
                QStringLiteral("no folder of this user's alone for the instance socket and lock "
                               "(%1); set XDG_RUNTIME_DIR to a folder of your own with mode 0700")
                    .arg(reasons.join(QStringLiteral("; ")))};
    }
    const QDir dir(QDir::cleanPath(folder));
    InstanceLocation location{dir.filePath(name), dir.filePath(name + QStringLiteral(".lock")), {}};
    const qsizetype length = QFile::encodeName(location.serverName).size();
    if (length > kLongestSocketPath) {
        location.error =
            QStringLiteral("the instance socket's path %1 is %2 bytes long, and a socket's path "
                           "may have at most %3 here; set XDG_RUNTIME_DIR to a shorter folder")
                .arg(location.serverName, QString::number(length),
                     QString::number(kLongestSocketPath));
    }
    return location;
#endif
}

bool isForeignFile(const QString& path)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(path);
    return false;
#else
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISLNK(status.st_mode) || status.st_uid != ::geteuid();
#endif
}

} // namespace vernoa
