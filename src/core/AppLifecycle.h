#pragma once

#include "AppSettings.h"

namespace vernoa {

class AppController;

// The program's start and end, step by step: the start-up that makes sure the wallpaper file
// exists, restores every setting in the file's order, stamps the start, selects the stored
// options and changes the wallpaper when asked to; and the shut-down that prepares the next
// wallpaper, writes every setting and gives the hotkey back.
class AppLifecycle
{
public:
    explicit AppLifecycle(AppController& app);

    void start();
    // Every setting as it would be written now, gathered from the values' owners.
    static AppSettings settingsOf(const AppController& app);
    void end(bool tellUser);
    // Every setting written now; a failure is told when `tellUser`, else only logged.
    bool saveSettings(bool tellUser);

private:
    // True when WallPaper.bmp was there before the start.
    bool makeWallpaperFile();
    void startBrowserInProgramFolder();
    bool showWindowOnFirstRun();
    AppSettings restoreSettings();
    void restoreFolder(const QString& stored);
    void restoreWindowPosition(double storedTop, double storedLeft);
    void restoreHotkey(const AppSettings& stored);
    void selectStoredOptions(const AppSettings& stored);
    void changeOrReinstallAtStart(bool firstRun, bool hadWallpaperFile);
    void fillStartTexts();

    void prepareNextWallpaper();
    void turnOffHotkey();

    AppController& m_app;
};

} // namespace vernoa
