#include "FolderBrowser.h"

#include "platform/NativeFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vernoa {

QString FolderBrowser::volumeOf(const QString& path) const
{
    return vernoa::volumeOf(m_volumes.volumes(), path);
}

QString FolderBrowser::filePath(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return QDir(m_folder).filePath(m_files[index]);
}

FolderBrowser::DriveResult FolderBrowser::setDrive(const QString& rootPath, Problem* problem)
{
    m_drive = rootPath;
    if (!m_volumes.isReady(rootPath))
        return DriveResult::NotReady;
    QString target = m_folderOfDrive.value(rootPath, rootPath);
    if (!NativeFiles::isFolder(target))
        target = rootPath; // the folder last used there is gone
    // Back on the drive of the current folder: the folder does not change, so the list is not
    // read again (its entries and the selection in it stay as they are).
    if (!m_folder.isEmpty() && QDir::cleanPath(target) == m_folder)
        return DriveResult::Ok;
    return setFolder(target, problem) ? DriveResult::Ok : DriveResult::Failed;
}

bool FolderBrowser::setFolder(const QString& path, Problem* problem)
{
    // By the name the folder really has, which need not be one Qt can reach (see NativeFiles).
    if (path.isEmpty() || !NativeFiles::isFolder(path)) {
        if (problem)
            *problem = {Problem::Kind::Missing, NativeFiles::shownName(path)};
        return false;
    }
    m_folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    bool readable = true;
    m_files = listPictures(m_folder, &readable);
    const QString drive = volumeOf(m_folder);
    if (!drive.isEmpty()) {
        m_drive = drive;
        m_folderOfDrive[drive] = m_folder;
    }
    if (!readable) {
        if (problem)
            *problem = {Problem::Kind::Unreadable, NativeFiles::shownName(m_folder)};
        return false;
    }
    return true;
}

QStringList FolderBrowser::listPictures(const QString& folder, bool* readable)
{
    if (readable)
        *readable = NativeFiles::canList(folder);
    // "*.bmp;*.gif;*.jpg" without regard to letter case, on every platform; by the names the
    // files really have, also those that are not UTF-8 (Qt's own listing leaves them out).
    QStringList names;
    for (const QString& name : NativeFiles::regularFiles(folder)) {
        for (const QLatin1String suffix :
             {QLatin1String(".bmp"), QLatin1String(".gif"), QLatin1String(".jpg")}) {
            if (name.endsWith(suffix, Qt::CaseInsensitive)) {
                names << name;
                break;
            }
        }
    }
    std::sort(names.begin(), names.end(), &FolderBrowser::sortsBefore);
    return names;
}

bool FolderBrowser::sortsBefore(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace vernoa
