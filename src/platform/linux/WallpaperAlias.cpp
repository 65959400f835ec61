#include "WallpaperAlias.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vernoa {

WallpaperAlias::WallpaperAlias(QString imagePath) : m_imagePath(std::move(imagePath)) {}

QString WallpaperAlias::aliasPath(const QString& imagePath, int which)
{
    const QFileInfo info(imagePath);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('~') +
           QLatin1Char(which == 0 ? 'A' : 'B') + suffix;
}

bool WallpaperAlias::prepare(QString* failedPath, QString* systemText)
{
    const QString a = aliasPath(m_imagePath, 0);
    const QString b = aliasPath(m_imagePath, 1);
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    // The desktop shows the alias made last; the other name is free. If both exist (an
    // interrupted run), the older one is the one not in use.
    if (infoA.exists() && infoB.exists()) {
        const bool aOlder = infoA.lastModified() <= infoB.lastModified();
        m_path = aOlder ? a : b;
        m_previous = aOlder ? b : a;
    } else if (infoA.exists()) {
        m_path = b;
        m_previous = a;
    } else {
        m_path = a;
        m_previous = infoB.exists() ? b : QString();
    }

    QFile::remove(m_path);
    const QByteArray from = QFile::encodeName(m_imagePath);
    const QByteArray to = QFile::encodeName(m_path);
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    const int linkError = errno;
    // No hard links here (some network and FAT file systems): a copy shows the same picture.
    if (QFile::copy(m_imagePath, m_path))
        return true;
    if (failedPath)
        *failedPath = m_path;
    if (systemText)
        *systemText = QString::fromLocal8Bit(std::strerror(linkError));
    m_path.clear();
    return false;
}

void WallpaperAlias::commit()
{
    if (!m_previous.isEmpty() && m_previous != m_path)
        QFile::remove(m_previous);
}

void WallpaperAlias::discard()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

} // namespace vernoa
