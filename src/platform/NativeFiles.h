#pragma once

#include <QString>
#include <QStringList>

class QFile;
class QFileDevice;

namespace vernoa {

// Files by the names the file system really has. On Linux a name is bytes and need not be
// UTF-8 (a folder copied from an old disk or archive); Qt leaves such names out of its listings
// and cannot open them. Here a byte that is not part of UTF-8 text stands in the name as the
// lone surrogate U+DC80 + byte, so the name shows as best it can and still leads to its file.
// On Windows names are UTF-16 and Qt already keeps them whole.
namespace NativeFiles {

// The names of the regular files in `folder` (a link counts as what it points to), hidden ones
// (a leading dot) left out, in no particular order. Empty when the folder cannot be read.
QStringList regularFiles(const QString& folder);

// The names of the folders in `folder` (a link counts as what it points to), hidden ones left
// out, in no particular order. Empty when the folder cannot be read.
QStringList subfolders(const QString& folder);

// Whether `path` names anything, and whether that is a regular file (a FIFO, a device or a
// folder is not).
bool exists(const QString& path);
bool isRegularFile(const QString& path);
// Whether `path` is a folder (or a link to one), and whether its entries can be listed.
bool isFolder(const QString& path);
bool canList(const QString& folder);

// Opens a regular file for reading. Anything else fails without waiting: opening a FIFO that
// has no writer would otherwise block.
bool openForReading(QFile& file, const QString& path);

// Makes the last rename or creation in the folder holding `path` durable: a file replaced
// through a temporary and a rename is whole on disk only once its folder's entry is too.
// Nothing to do where the file system journals the rename itself (Windows).
void syncFolderOf(const QString& path);

// Writes `size` bytes at `offset` of an open file, leaving its position alone: several threads
// may each write their own part of one file at once. Returns an empty text, or the system's
// words for why not every byte was written.
QString writeAt(QFileDevice& file, qint64 offset, const char* bytes, qint64 size);

// Starts putting that part of a file on disk without waiting for it, so that the sync before
// the file replaces its old one has little left to wait for. Nothing where the system offers
// no such call.
void startWriteback(QFileDevice& file, qint64 offset, qint64 size);

// The file now at a path, held open while a new file takes its name: the rename then only
// drops a name, and the old file's pages and blocks are freed when this is released (destroyed
// or reset), which can wait until the work that replaced it is done. Holds nothing where an
// open file cannot be replaced (Windows), or where the path is no regular file.
class ReplacedFile
{
public:
    ReplacedFile() = default;
    explicit ReplacedFile(const QString& path);
    ~ReplacedFile();
    ReplacedFile(ReplacedFile&& other) noexcept;
    ReplacedFile& operator=(ReplacedFile&& other) noexcept;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    bool holds() const { return m_handle >= 0; }
    void reset();

private:
    int m_handle = -1;
};

// The name as the file system has it, and back (UTF-8 text plus the stand-ins above).
QByteArray encodeName(const QString& name);
QString decodeName(const QByteArray& bytes);

// The name as it is shown: each stand-in as U+FFFD, the mark for what cannot be shown exactly.
QString shownName(const QString& name);

// A path as text a text file can hold (the settings), and back. A path that is text stays as it
// is. One with stand-ins, which no text encoding can hold, becomes a file URI with its bytes
// percent-escaped (file:///srv/%95%C7%8E%86), as the desktop's own files write such names;
// pathFromText reads that back as the path with the same stand-ins, and any other text as the
// path it is.
QString pathText(const QString& path);
QString pathFromText(const QString& text);

} // namespace NativeFiles

} // namespace vernoa
