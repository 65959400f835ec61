#pragma once

#include <QString>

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

    // The rule itself, on given folders (the data folder is created when it is chosen). An
    // installed program, one whose desktop entry is in the share folder beside its own, always
    // keeps its files in the data folder.
    static ProgramFolder choose(const QString& executableFolder, const QString& dataFolder);
    // The rule applied to this process.
    static ProgramFolder locate();
};

} // namespace vernoa
