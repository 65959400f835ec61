#pragma once

#include <QString>

// The program's own titles and messages: the window, the settings file, the start and the end.
namespace vernoa::texts {

// The title of the program's message boxes: "ヴェルノア".
QString programTitle();

// The settings file could not be read, with the system's words.
QString settingsUnreadable(const QString& path, const QString& systemText);

// The settings file was not written because it could not be read first.
QString settingsNotOverwritten(const QString& path);

// The settings file could not be saved, with the system's words.
QString settingsNotSaved(const QString& path, const QString& systemText);

// The program's own folder has a name the file system cannot be given back; the settings and
// the wallpaper go to `usedFolder` instead.
QString programFolderUnusable(const QString& programFolder, const QString& usedFolder);

} // namespace vernoa::texts
