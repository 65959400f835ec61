#include "platform/NativeFiles.h"

#include "common/UnicodeText.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vernoa::NativeFiles {

namespace {
constexpr char16_t kEscapeBase = 0xDC00;
} // namespace

QString decodeName(const QByteArray& bytes)
{
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QString out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < view.size();) {
        const std::size_t length = utf8SequenceLength(view, i);
        if (length == 0) {
            out += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(view[i])));
            ++i;
        } else {
            out += QString::fromUtf8(view.data() + i, static_cast<qsizetype>(length));
            i += length;
        }
    }
    return out;
}

QByteArray encodeName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        out += QStringView(name).mid(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        // Only a lone low surrogate can be a stand-in; one that ends a pair is text.
        const bool paired = i > 0 && name.at(i - 1).isHighSurrogate();
        if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF && !paired) {
            flush(i);
            out += static_cast<char>(unit - kEscapeBase);
            runStart = i + 1;
        }
    }
    flush(name.size());
    return out;
}

QString shownName(const QString& name)
{
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t unit = out.at(i).unicode();
        const bool paired = i > 0 && name.at(i - 1).isHighSurrogate();
        if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF && !paired)
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

QString pathText(const QString& path)
{
    const QByteArray bytes = encodeName(path);
    if (QString::fromUtf8(bytes) == path)
        return path;
    // The characters a path segment of a URI may hold as they are stay readable.
    return QStringLiteral("file://") +
           QString::fromLatin1(bytes.toPercentEncoding(QByteArrayLiteral("/!$&'()*+,;=:@")));
}

QString pathFromText(const QString& text)
{
    const QLatin1String scheme("file://");
    if (!text.startsWith(scheme, Qt::CaseInsensitive))
        return text;
    QString rest = text.mid(scheme.size());
    // The only host a local file URI names: none, or this machine.
    const QLatin1String localhost("localhost/");
    if (rest.startsWith(localhost, Qt::CaseInsensitive))
        rest = rest.mid(localhost.size() - 1);
    if (!rest.startsWith(QLatin1Char('/')))
        return text;
    return decodeName(QByteArray::fromPercentEncoding(rest.toUtf8()));
}

namespace {

// The names in `folder` of the entries whose type (a link's target's) `wanted` accepts, hidden
// ones left out.
template <typename Wanted> QStringList entries(const QString& folder, Wanted wanted)
{
    QStringList names;
    const int folderFd = ::open(encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return names;
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat st = {};
        // The link's target decides, as for a file opened by this name.
        if (::fstatat(folderFd, entry->d_name, &st, 0) != 0 || !wanted(st.st_mode))
            continue;
        names << decodeName(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

} // namespace

QStringList regularFiles(const QString& folder)
{
    return entries(folder, [](mode_t mode) { return S_ISREG(mode); });
}

QStringList subfolders(const QString& folder)
{
    return entries(folder, [](mode_t mode) { return S_ISDIR(mode); });
}

bool exists(const QString& path)
{
    struct stat st = {};
    return ::stat(encodeName(path).constData(), &st) == 0;
}

bool isRegularFile(const QString& path)
{
    struct stat st = {};
    return ::stat(encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const QString& path)
{
    struct stat st = {};
    return ::stat(encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool canList(const QString& folder)
{
    const int fd = ::open(encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool openForReading(QFile& file, const QString& path)
{
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and is refused below.
    const int fd = ::open(encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

void syncFolderOf(const QString& path)
{
    QByteArray folder = encodeName(path);
    folder.truncate(folder.lastIndexOf('/') + 1);
    const int fd =
        ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder (EINVAL); the file itself is already on disk.
    ::fsync(fd);
    ::close(fd);
}

QString writeAt(QFileDevice& file, qint64 offset, const char* bytes, qint64 size)
{
    // pwrite: no shared position to move, so no lock between the writers.
    const int fd = file.handle();
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, std::size_t(size), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return qt_error_string(errno);
        if (written == 0)
            return qt_error_string(ENOSPC);
        bytes += written;
        offset += written;
        size -= written;
    }
    return {};
}

void startWriteback(QFileDevice& file, qint64 offset, qint64 size)
{
#ifdef __linux__
    // A hint: a part that could not be started is written by the sync all the same.
    ::sync_file_range(file.handle(), off_t(offset), off_t(size), SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file)
    Q_UNUSED(offset)
    Q_UNUSED(size)
#endif
}

ReplacedFile::ReplacedFile(const QString& path)
{
    // O_NONBLOCK: something other than a file in its place (a FIFO) is not waited for.
    const int fd = ::open(encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    m_handle = fd;
}

ReplacedFile::~ReplacedFile()
{
    reset();
}

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1))
{
}

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept
{
    if (this != &other) {
        reset();
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

void ReplacedFile::reset()
{
    if (m_handle >= 0)
        ::close(std::exchange(m_handle, -1));
}

} // namespace vernoa::NativeFiles
