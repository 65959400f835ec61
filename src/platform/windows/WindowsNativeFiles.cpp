#include "platform/NativeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Windows names are UTF-16, and Qt passes them through whole (a lone surrogate included), so
// Qt's own listing and opening serve.
namespace vernoa::NativeFiles {

QString decodeName(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

QByteArray encodeName(const QString& name)
{
    return name.toUtf8();
}

QStringList regularFiles(const QString& folder)
{
    QDir dir(folder);
    dir.setFilter(QDir::Files);
    return dir.entryList();
}

QStringList subfolders(const QString& folder)
{
    QDir dir(folder);
    dir.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    return dir.entryList();
}

bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool canList(const QString& folder)
{
    const QDir dir(folder);
    return dir.exists() && dir.isReadable();
}

QString shownName(const QString& name)
{
    return name; // no stand-ins here
}

QString pathText(const QString& path)
{
    return path;
}

QString pathFromText(const QString& text)
{
    return text;
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool isRegularFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool openForReading(QFile& file, const QString& path)
{
    if (!isRegularFile(path))
        return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}

void syncFolderOf(const QString& path)
{
    // NTFS journals the rename that replaced the file.
    Q_UNUSED(path)
}

} // namespace vernoa::NativeFiles
