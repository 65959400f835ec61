#include "platform/NativeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QMutex>
#include <QMutexLocker>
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

QString writeAt(QFileDevice& file, qint64 offset, const char* bytes, qint64 size)
{
    // Through the file's own position: one writer at a time.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (file.seek(offset) && file.write(bytes, size) == size)
        return {};
    return file.errorString();
}

void startWriteback(QFileDevice& file, qint64 offset, qint64 size)
{
    // Windows writes behind on its own; nothing to start.
    Q_UNUSED(file)
    Q_UNUSED(offset)
    Q_UNUSED(size)
}

// An open file cannot be replaced here: nothing is held.
ReplacedFile::ReplacedFile(const QString& path)
{
    Q_UNUSED(path)
}

ReplacedFile::~ReplacedFile() = default;

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept : m_handle(other.m_handle)
{
    other.m_handle = -1;
}

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept
{
    m_handle = other.m_handle;
    other.m_handle = -1;
    return *this;
}

void ReplacedFile::reset()
{
    m_handle = -1;
}

} // namespace vernoa::NativeFiles
