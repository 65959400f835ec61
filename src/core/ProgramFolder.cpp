#include "ProgramFolder.h"

#include "texts/AppTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

namespace vernoa {

Q_LOGGING_CATEGORY(lcFolder, "vernoa.core.folder", QtWarningMsg)

namespace {
// Whether `candidate` is the name QSaveFile gives the temporary of the file `name`: Qt appends
// ".XXXXXX" to the name and fills the six places with ASCII letters, upper or lower case.
// Six letters in one case, or a capital and five small ones, is a word a person may have
// chosen ("Vernoa.ini.backup", "WallPaper.bmp.Before"): such a file is never taken for a
// temporary. A temporary that happens to look like that is left, and harms nothing.
bool isSaveTemporaryOf(const QString& candidate, const QString& name)
{
    constexpr qsizetype kPlaces = 6;
    if (candidate.size() != name.size() + 1 + kPlaces ||
        !candidate.startsWith(name + QLatin1Char('.'), Qt::CaseSensitive))
        return false;
    int upper = 0;
    bool upperAfterFirst = false;
    for (qsizetype i = name.size() + 1; i < candidate.size(); ++i) {
        const char16_t c = candidate.at(i).unicode();
        const bool isUpper = c >= u'A' && c <= u'Z';
        if (!isUpper && !(c >= u'a' && c <= u'z'))
            return false;
        upper += isUpper ? 1 : 0;
        upperAfterFirst = upperAfterFirst || (isUpper && i > name.size() + 1);
    }
    return upper != kPlaces && upperAfterFirst;
}

// Permission bits do not tell the whole story (read-only mounts, ACLs): try to create a file.
bool canCreateFilesIn(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vernoa-write-test-XXXXXX")));
    return probe.open();
}

// An installed program (a package, `cmake --install`) has its desktop entry in the share folder
// beside its bin folder. Its folder may still be writable (root running /usr/bin/vernoa), but
// files written there would outlive the package's removal.
bool isInstalled(const QString& executableFolder)
{
    return QFileInfo::exists(
        QDir(executableFolder)
            .filePath(QStringLiteral("../share/applications/io.github.vernoa.Vernoa.desktop")));
}
} // namespace

QString ProgramFolder::filePath(const QString& name) const
{
    return QDir(path).filePath(name);
}

QStringList ProgramFolder::removeStaleTemporaries() const
{
    const QString names[] = {QFileInfo(settingsFile()).fileName(),
                             QFileInfo(wallpaperFile()).fileName()};
    QStringList removed;
    const QDir folder(path);
    // Plain files only: a folder or a link by such a name is not one Qt made.
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const bool own = std::any_of(std::begin(names), std::end(names), [&](const QString& name) {
            return isSaveTemporaryOf(entry, name);
        });
        if (!own)
            continue;
        QFile file(folder.filePath(entry));
        if (file.remove()) {
            qCInfo(lcFolder) << "removed the temporary of an interrupted save:" << entry;
            removed << entry;
        } else {
            qCWarning(lcFolder) << "cannot remove the temporary of an interrupted save" << entry
                                << file.errorString();
        }
    }
    return removed;
}

ProgramFolder ProgramFolder::choose(const QString& executableFolder, const QString& dataFolder)
{
    if (!isInstalled(executableFolder) && canCreateFilesIn(executableFolder))
        return {QDir::cleanPath(executableFolder), true, {}};
    QDir().mkpath(dataFolder);
    ProgramFolder folder{QDir::cleanPath(dataFolder), false, {}};
    // The program runs from its folder, so a folder that is not there by the name we were given
    // has a name Qt cannot pass back to the file system (bytes that are not UTF-8, which Qt
    // shows as U+FFFD). Settings beside the program would be silently ignored: say so.
    if (!executableFolder.isEmpty() && !QFileInfo::exists(executableFolder))
        folder.notice = texts::programFolderUnusable(executableFolder, folder.path);
    return folder;
}

ProgramFolder ProgramFolder::locate()
{
    return choose(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace vernoa
