#include "FolderIconProvider.h"

#include <QFileInfo>

namespace vernoa {

FolderIconProvider::FolderIconProvider(QObject* parent) : QObject(parent) {}

// The folder model hands over file information it has already read (one stat per entry), so
// these ask nothing of the file system again.
QIcon FolderIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString FolderIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QStringLiteral("ドライブ");
    return info.isDir() ? QStringLiteral("フォルダ") : QStringLiteral("ファイル");
}

} // namespace vernoa
