#pragma once

#include "browser/FolderBrowser.h"

#include <QString>
#include <QStringList>

// The program's own titles and messages: the window, the settings file, the start and the end.
namespace vernoa::texts {

// The title of the program's message boxes: "ヴェルノア".
QString programTitle();

// The title of a message box that tells a failure: "エラー".
QString errorTitle();

// The close question: "終了しますか？".
QString quitQuestion();

// "現在の解像度 : 1024X768   24ビット"
QString resolutionLine(int width, int height, int depth);

// The file list's tooltip: what a click and a double-click do.
QString fileListToolTip();

// The stored picture folder is not there at the start; it is used once it appears.
QString awaitedFolderNotice(const QString& folder);

// Why the browser could not open a folder; empty when it could.
QString folderProblem(const FolderBrowser::Problem& problem);

// A drive that cannot be read now (no medium, a share not connected).
QString deviceNotReady();

// Some settings could not be stored in the settings file; `keys` names them.
QString settingsPartlyNotSaved(const QStringList& keys);

// Starting at sign-in could not be turned on (`on`) or off; where and why, in the system's words.
QString loginStartFailed(bool on, const QString& where, const QString& systemText);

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
