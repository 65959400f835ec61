#pragma once

#include "AppController.h"
#include "AppSettings.h"

namespace vernoa {

// The program's start and end, step by step: the start-up that makes sure the wallpaper file
// exists, restores every setting in the file's order, stamps the start, selects the stored
// options and changes the wallpaper when asked to; and the shut-down that prepares the next
// wallpaper, writes every setting and gives the hotkey back.
class AppLifecycle
{
public:
    // What the start and the end work on: the controller's typed calls for the controls (so
    // each restored value runs its reaction), and the owners of the values themselves.
    struct Parts
    {
        AppController& app;
        const AppController::Services& services;
        MainModel& model;
        const LayoutOptions& options;
        BrowserSelection& browser;
        ChangeSchedule& schedule;
        ChangeCommand& change;
    };

    explicit AppLifecycle(const Parts& parts);

    void start();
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
    const AppController::Services& m_services;
    MainModel& m_model;
    const LayoutOptions& m_options;
    BrowserSelection& m_browser;
    ChangeSchedule& m_schedule;
    ChangeCommand& m_change;
};

} // namespace vernoa
