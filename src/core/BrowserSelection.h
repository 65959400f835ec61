#pragma once

#include "browser/FolderBrowser.h"
#include "wallpaper/Rotation.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace vernoa {

class UserPrompts;

// The picture folder browser with its selection: the drive list, the folder list, the file
// list and its selected entry, and the rotation that walks the list. The one owner of the
// folder and the selection. Composing the selected picture is the caller's reaction.
//
// The list follows its folder: pictures added, removed or renamed while the program runs are
// read again (a copy of many pictures once, when it has settled), and `reloaded` says so. The
// rotation goes on through such a change: from the selected picture, or, when that one was
// removed, from where it stood in the list.
//
// A stored folder that is not there at the start (a drive not mounted yet, a network share not
// connected) is awaited: it stays the folder to store, and once it appears its pictures are
// listed with the stored selection, unless the user chose another folder meanwhile.
class BrowserSelection : public QObject
{
    Q_OBJECT
public:
    BrowserSelection(const VolumeSource& volumes, UserPrompts& prompts, QObject* parent = nullptr);

    QList<Volume> volumes() const { return m_browser.volumes(); }
    // The drive list's value. After "Ignore" it names a drive that is not the folder's.
    QString drive() const { return m_browser.drive(); }
    // The folder list's path.
    QString folder() const { return m_browser.folder(); }
    // The volume whose tree the folder list shows: always the one that holds the folder.
    QString folderVolume() const { return m_browser.volumeOf(m_browser.folder()); }
    const QStringList& files() const { return m_browser.files(); }
    int count() const { return m_browser.count(); }
    QString filePath(int index) const { return m_browser.filePath(index); }

    // The file list's selection, -1 for none.
    int selected() const { return m_selected; }
    QString selectedPath() const { return m_browser.filePath(m_selected); }
    const Rotation& rotation() const { return m_rotation; }

    // The start: the drive and folder of `path`, nothing selected.
    void start(const QString& path);
    // The user picks a drive. A device that is not ready asks Abort / Retry / Ignore; any other
    // failure is returned in `error`. True when the folder changed (the list was reloaded and
    // nothing is selected).
    bool changeDrive(const QString& rootPath, QString* error);
    // Goes to a folder. A folder that cannot be read loads as an empty list and says so in
    // `error`; one that does not exist leaves everything as it was and returns false.
    bool changeFolder(const QString& path, QString* error);
    // The folder's pictures read again (they were added, removed or renamed meanwhile): the
    // selected picture stays selected by its name, or nothing is when it is gone; the random
    // cycle keeps the flags of the pictures that remain. False when the list is as it was.
    bool reload();
    // Selects an entry (-1, or anything outside the list, for none). True when it is an entry.
    bool select(int index);
    // Moves the selection to the next entry by `order`; false when the list is empty. After the
    // selected picture was removed, the next is the one that followed it (preceded it when
    // descending).
    bool advance(ChangeOrder order);

    // Waits for a folder that is not there: the list stays as it is until it appears. Choosing
    // a folder ends the wait.
    void awaitFolder(const QString& path);
    // The entry to select once the awaited folder is there.
    void setAwaitedSelection(int index) { m_awaitedSelection = index; }
    // The folder waited for; empty when none is.
    QString awaitedFolder() const { return m_awaited; }
    int awaitedSelection() const { return m_awaitedSelection; }

signals:
    // The folder's list was read again after it changed on disk.
    void reloaded();
    // The awaited folder appeared and is the list's folder now, its stored entry selected.
    void awaitedFolderLoaded();

private:
    void folderLoaded();
    void watchFolder();
    void lookForAwaitedFolder();

    FolderBrowser m_browser;
    UserPrompts& m_prompts;
    Rotation m_rotation;
    int m_selected = -1;
    // The selected picture's name when it was removed from the folder: the rotation goes on from
    // where it stood, and it is selected again should it come back.
    QString m_removedSelection;
    QFileSystemWatcher m_watcher;
    QTimer m_settled;
    QString m_awaited;
    int m_awaitedSelection = -1;
    QFileSystemWatcher m_awaitWatcher;
    QTimer m_awaitPoll;
};

} // namespace vernoa
