#pragma once

#include <QString>
#include <QStringList>

namespace vernoa {

// Where Vernoa keeps Vernoa.ini and WallPaper.bmp: the executable's folder when it is
// writable (a portable install), otherwise the per-user data folder.
struct ProgramFolder
{
    QString path;
    bool portable = false;
    // Why the executable's folder is not the one in use although it might have been (its name
    // cannot be used), for the user; empty otherwise.
    QString notice;

    QString filePath(const QString& name) const;
    QString settingsFile() const { return filePath(QStringLiteral("Vernoa.ini")); }
    QString wallpaperFile() const { return filePath(QStringLiteral("WallPaper.bmp")); }

    // Removes the temporaries that saves of Vernoa.ini and WallPaper.bmp left behind when the
    // program was killed between writing one and renaming it over its file: plain files named
    // as Qt's atomic save (QSaveFile) names them, the file's name, a dot and six ASCII letters
    // ("Vernoa.ini.aBcDeF"), and nothing else. Only for the start, once this program is the one
    // instance for the folder: no save of its own is running then whose temporary this could
    // take away. Returns the names of the files removed.
    QStringList removeStaleTemporaries() const;

    // The rule itself, on given folders (the data folder is created when it is chosen). An
    // installed program, one whose desktop entry is in the share folder beside its own, always
    // keeps its files in the data folder.
    static ProgramFolder choose(const QString& executableFolder, const QString& dataFolder);
    // The rule applied to this process.
    static ProgramFolder locate();
};

} // namespace vernoa
