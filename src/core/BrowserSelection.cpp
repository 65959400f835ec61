#include "BrowserSelection.h"

#include "UserPrompts.h"
#include "texts/AppTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <vector>

namespace vernoa {

BrowserSelection::BrowserSelection(const VolumeSource& volumes, UserPrompts& prompts,
                                   QObject* parent)
    : QObject(parent), m_browser(volumes), m_prompts(prompts)
{
    m_settled.setSingleShot(true);
    m_settled.setInterval(200);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settled,
            qOverload<>(&QTimer::start));
    connect(&m_settled, &QTimer::timeout, this, [this] {
        if (reload())
            emit reloaded();
    });
    // The folder's parent tells when the folder is made; a share mounted onto a folder that
    // was there all along tells nothing, so a look now and then finds that too.
    connect(&m_awaitWatcher, &QFileSystemWatcher::directoryChanged, this,
            &BrowserSelection::lookForAwaitedFolder);
    m_awaitPoll.setInterval(2000);
    connect(&m_awaitPoll, &QTimer::timeout, this, &BrowserSelection::lookForAwaitedFolder);
}

void BrowserSelection::watchFolder()
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    if (!m_browser.folder().isEmpty())
        m_watcher.addPath(m_browser.folder());
}

void BrowserSelection::start(const QString& path)
{
    m_browser.showDrive(m_browser.volumeOf(path));
    changeFolder(path, nullptr);
    select(-1);
}

bool BrowserSelection::changeDrive(const QString& rootPath, QString* error)
{
    const QString before = m_browser.folder();
    QString drive = rootPath;
    for (;;) {
        FolderBrowser::Problem failure;
        const FolderBrowser::DriveResult result = m_browser.setDrive(drive, &failure);
        if (result == FolderBrowser::DriveResult::Ok)
            break;
        if (result == FolderBrowser::DriveResult::Failed) {
            if (error)
                *error = texts::folderProblem(failure);
            // A folder that cannot be read is still the folder now, shown as an empty list on
            // its drive; anything else leaves the drive list at the current folder's drive.
            if (m_browser.folder() == before)
                m_browser.showDrive(m_browser.volumeOf(before));
            break;
        }
        const auto answer =
            m_prompts.askAbortRetryIgnore(texts::errorTitle(), texts::deviceNotReady());
        if (answer == UserPrompts::Recovery::Retry)
            continue;
        if (answer == UserPrompts::Recovery::Ignore) {
            m_browser.showDrive(drive); // the drive list shows it; the folder stays
            break;
        }
        // Abort: back to the drive that holds the current folder.
        drive = m_browser.volumeOf(before);
        if (drive.isEmpty())
            break;
    }
    if (m_browser.folder() == before)
        return false;
    folderLoaded();
    return true;
}

bool BrowserSelection::changeFolder(const QString& path, QString* error)
{
    FolderBrowser::Problem failure;
    const bool ok = m_browser.setFolder(path, &failure);
    if (!ok && error)
        *error = texts::folderProblem(failure);
    if (!ok && m_browser.folder() != QDir::cleanPath(path))
        return false; // not there: nothing changes
    folderLoaded();
    return true;
}

bool BrowserSelection::reload()
{
    const QStringList before = m_browser.files();
    const QString selectedName = m_selected >= 0 ? before.value(m_selected) : m_removedSelection;
    m_browser.reload();
    const QStringList& after = m_browser.files();
    if (after == before)
        return false;
    QHash<QString, int> indexBefore;
    indexBefore.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        indexBefore.insert(before[i], i);
    std::vector<int> previous;
    previous.reserve(static_cast<std::size_t>(after.size()));
    for (const QString& name : after)
        previous.push_back(indexBefore.value(name, -1));
    m_rotation.follow(previous);
    m_selected = selectedName.isEmpty() ? -1 : static_cast<int>(after.indexOf(selectedName));
    m_removedSelection = m_selected < 0 ? selectedName : QString();
    return true;
}

void BrowserSelection::folderLoaded()
{
    m_rotation.reset(m_browser.count());
    m_selected = -1;
    m_removedSelection.clear();
    watchFolder();
    // A folder was chosen: the one awaited is not wanted any more.
    m_awaited.clear();
    m_awaitedSelection = -1;
    m_awaitPoll.stop();
    if (!m_awaitWatcher.directories().isEmpty())
        m_awaitWatcher.removePaths(m_awaitWatcher.directories());
}

bool BrowserSelection::select(int index)
{
    if (index < 0 || index >= m_browser.count())
        index = -1;
    m_selected = index;
    m_removedSelection.clear();
    return index >= 0;
}

bool BrowserSelection::advance(ChangeOrder order)
{
    if (m_browser.count() == 0)
        return false;
    int from = m_selected;
    if (from < 0 && !m_removedSelection.isEmpty()) {
        // Where the removed picture stood: before the first remaining entry listed after it.
        const QStringList& files = m_browser.files();
        const int place =
            static_cast<int>(std::lower_bound(files.begin(), files.end(), m_removedSelection,
                                              &FolderBrowser::sortsBefore) -
                             files.begin());
        if (order == ChangeOrder::Ascending)
            from = place - 1;
        else if (order == ChangeOrder::Descending)
            from = place;
    }
    select(m_rotation.advance(from, order));
    return true;
}

void BrowserSelection::awaitFolder(const QString& path)
{
    m_awaited = path;
    m_awaitedSelection = -1;
    if (path.isEmpty())
        return;
    m_awaitPoll.start();
    lookForAwaitedFolder();
}

void BrowserSelection::lookForAwaitedFolder()
{
    if (m_awaited.isEmpty())
        return;
    if (QFileInfo(m_awaited).isDir()) {
        const int selection = m_awaitedSelection;
        if (changeFolder(m_awaited, nullptr)) {
            select(selection);
            emit awaitedFolderLoaded();
            return;
        }
    }
    // Not there yet: the nearest folder above it that is there learns when it is made.
    QString ancestor = QFileInfo(m_awaited).absoluteFilePath();
    while (!QFileInfo(ancestor).isDir()) {
        const QString up = QFileInfo(ancestor).path();
        if (up == ancestor)
            break;
        ancestor = up;
    }
    const QStringList watched = m_awaitWatcher.directories();
    if (watched == QStringList{ancestor})
        return;
    if (!watched.isEmpty())
        m_awaitWatcher.removePaths(watched);
    if (QFileInfo(ancestor).isDir())
        m_awaitWatcher.addPath(ancestor);
}

} // namespace vernoa
