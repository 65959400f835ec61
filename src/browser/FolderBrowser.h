#pragma once

#include "Volumes.h"

#include <QHash>
#include <QStringList>

namespace vernoa {

// The picture folder browser without widgets: the chosen volume, the folder on it and the
// pictures in that folder, in the order the rotation walks them.
class FolderBrowser
{
public:
    enum class DriveResult
    {
        Ok,
        NotReady,
        Failed
    };

    explicit FolderBrowser(const VolumeSource& volumes) : m_volumes(volumes) {}

    QList<Volume> volumes() const { return m_volumes.volumes(); }
    // The volume that holds `path`.
    QString volumeOf(const QString& path) const;

    QString drive() const { return m_drive; }
    QString folder() const { return m_folder; }
    const QStringList& files() const { return m_files; }
    int count() const { return static_cast<int>(m_files.size()); }
    // The full path of an entry.
    QString filePath(int index) const;

    // Why a folder could not be opened, and its name as the user knows it.
    struct Problem
    {
        enum class Kind
        {
            None,
            Missing,    // not there (or not a folder)
            Unreadable, // there, but its entries cannot be read
        };
        Kind kind = Kind::None;
        QString folder; // as shown to the user (NativeFiles::shownName)
    };

    // Switches the drive list to a volume: the folder list goes to the folder last used on that
    // volume (its root the first time), as each drive keeps its own current folder. NotReady when
    // the volume cannot be read now; Failed with `problem` for anything else. On failure the folder
    // stays; the drive shows the new volume all the same (the caller decides what to do). The
    // list is not read again when that folder is the current one.
    DriveResult setDrive(const QString& rootPath, Problem* problem = nullptr);
    // Only the drive list's value, no folder change ("Ignore" after a failed drive change).
    void showDrive(const QString& rootPath) { m_drive = rootPath; }

    // Goes to a folder and reloads the file list. False with `problem` when the folder does not
    // exist or cannot be read; a folder that cannot be read leaves an empty list.
    bool setFolder(const QString& path, Problem* problem = nullptr);

    // Reads the current folder's pictures again; a folder that is gone has none.
    void reload() { m_files = listPictures(m_folder); }

    // The pictures of a folder: names matching *.bmp, *.gif, *.jpg in any letter case, sorted
    // without regard to case (ties by the exact name, so the order is stable).
    static QStringList listPictures(const QString& folder, bool* readable = nullptr);
    // The list's order: true when `a` is listed before `b`.
    static bool sortsBefore(const QString& a, const QString& b);

private:
    const VolumeSource& m_volumes;
    QString m_drive;
    QString m_folder;
    QStringList m_files;
    QHash<QString, QString> m_folderOfDrive;
};

} // namespace vernoa
