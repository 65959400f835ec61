#include "AppLifecycle.h"

#include "AppController.h"
#include "HotkeyPort.h"
#include "SettingsStore.h"
#include "UserPrompts.h"
#include "platform/DisplayQuery.h"
#include "platform/WallpaperSetter.h"
#include "texts/AppTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace vernoa {

Q_LOGGING_CATEGORY(lcLifecycle, "vernoa.core.lifecycle", QtWarningMsg)

AppLifecycle::AppLifecycle(const Parts& parts)
    : m_app(parts.app), m_services(parts.services), m_model(parts.model), m_options(parts.options),
      m_browser(parts.browser), m_schedule(parts.schedule), m_change(parts.change)
{
}

void AppLifecycle::start()
{
    m_services.folder.removeStaleTemporaries(); // left by a save the last run was killed in
    // The swatch starts with the desktop colour as both the default and the chosen one, the
    // order is ascending and no layout is selected yet (LayoutOptions and MainModel start so).
    const bool hadWallpaperFile = makeWallpaperFile();
    // Restoring sets off one composition per restored control; only the last one can be seen,
    // so the picture is composed once, when the options are all in place.
    m_change.holdCompositions(true);
    startBrowserInProgramFolder();
    const bool firstRun = showWindowOnFirstRun();
    const AppSettings stored = restoreSettings();
    m_schedule.stampStart();
    m_schedule.applyTimerState();
    selectStoredOptions(stored);
    // A change at start composes the picture that goes on the desktop, and only that one.
    changeOrReinstallAtStart(firstRun, hadWallpaperFile);
    m_change.holdCompositions(false);
    fillStartTexts();
}

bool AppLifecycle::makeWallpaperFile()
{
    const bool existed = QFileInfo::exists(m_services.folder.wallpaperFile());
    const QString error = m_change.ensureWallpaperFile();
    if (!error.isEmpty())
        m_app.tellUser(error);
    return existed;
}

void AppLifecycle::startBrowserInProgramFolder()
{
    m_browser.start(m_services.folder.path);
}

bool AppLifecycle::showWindowOnFirstRun()
{
    // No settings file yet: the user sees the window. Later runs start in the tray.
    const bool firstRun = !QFileInfo::exists(m_services.folder.settingsFile());
    if (firstRun)
        m_model.windowVisible = true;
    return firstRun;
}

AppSettings AppLifecycle::restoreSettings()
{
    std::unique_ptr<SettingsStore> store = m_services.openSettings();
    const DisplayMode mode = m_services.display->current();
    const double dpr = mode.devicePixelRatio > 0 ? mode.devicePixelRatio : 1.0;
    AppSettings::Defaults defaults;
    defaults.programFolder = m_services.folder.path;
    defaults.swatchColor = m_options.backColor();
    defaults.centringTop =
        AppController::centringTwips(mode.height / dpr, AppController::kWindowHeightTwips);
    defaults.centringLeft =
        AppController::centringTwips(mode.width / dpr, AppController::kWindowWidthTwips);
    const AppSettings stored = AppSettings::read(*store, defaults);

    // Each control in the file's order; setting a control runs its reaction. The option
    // buttons are selected once everything else is in place.
    restoreFolder(stored.wallDir);
    // The selection of a folder that is not there yet waits for it.
    if (!m_browser.awaitedFolder().isEmpty())
        m_browser.setAwaitedSelection(stored.nowWallPaper);
    else
        m_app.selectEntry(stored.nowWallPaper);
    m_app.setIntervalText(stored.changeTimer);
    m_app.setChangeOnRun(stored.changeOnRun);
    m_app.setChangeOnExit(stored.changeOnExit);
    m_app.setTimerEnabled(stored.enableTimer);
    m_app.setKeepAspect(stored.saveAspect);
    m_app.setBackColorChecked(stored.newBackColor);
    m_app.setBackColor(stored.backColor);
    m_app.setThreshold(stored.size);
    restoreWindowPosition(stored.top, stored.left);
    restoreHotkey(stored);
    return stored;
}

void AppLifecycle::restoreFolder(const QString& stored)
{
    QString error;
    if (m_browser.changeFolder(stored, &error)) {
        if (!error.isEmpty() && m_model.windowVisible)
            m_app.tellUser(error);
        return;
    }
    // Not there (a drive not mounted yet, a share not connected): the list stays in the program
    // folder meanwhile, and the stored folder is kept and taken up once it appears.
    qCInfo(lcLifecycle) << "stored folder" << stored << "is not there; waiting for it";
    m_browser.awaitFolder(stored);
    if (!m_browser.awaitedFolder().isEmpty())
        m_app.tellUser(texts::awaitedFolderNotice(stored));
}

void AppLifecycle::restoreWindowPosition(double storedTop, double storedLeft)
{
    // Only the top-left corner has to be on the screen.
    const DisplayMode mode = m_services.display->current();
    const double dpr = mode.devicePixelRatio > 0 ? mode.devicePixelRatio : 1.0;
    const auto onScreen = [](double stored, double screen, int windowTwips) {
        const double centre = AppController::centringTwips(screen, windowTwips);
        return stored >= screen * AppController::kTwipsPerPixel || stored < 0 ? centre : stored;
    };
    m_model.top = onScreen(storedTop, mode.height / dpr, AppController::kWindowHeightTwips);
    m_model.left = onScreen(storedLeft, mode.width / dpr, AppController::kWindowWidthTwips);
}

void AppLifecycle::restoreHotkey(const AppSettings& stored)
{
    HotkeyPort& hotkey = *m_services.hotkey;
    hotkey.setKeyText(stored.key);
    // Each box in turn, as the file has them.
    const auto restoreBox = [&hotkey](bool HotkeySettings::*box, bool on) {
        HotkeySettings s = hotkey.hotkeySettings();
        s.*box = on;
        hotkey.setModifiers(s.ctrl, s.alt, s.shift);
    };
    restoreBox(&HotkeySettings::ctrl, stored.ctrl);
    restoreBox(&HotkeySettings::alt, stored.alt);
    restoreBox(&HotkeySettings::shift, stored.shift);
    // Registers the combination; one that cannot be had leaves the box off, and the stored
    // choice on, so the next start tries again.
    hotkey.setEnabled(stored.enabled);
}

void AppLifecycle::selectStoredOptions(const AppSettings& stored)
{
    // Selecting each stored option runs its group's reaction. The layout's reaction judges by
    // the automatic sub-choices as they are selected before their own stored values follow.
    m_app.setChangeOrder(stored.changeMode);
    m_app.setLayout(stored.align);
    m_app.setLargeMode(stored.largeMode);
    m_app.setSmallMode(stored.smallMode);
}

void AppLifecycle::changeOrReinstallAtStart(bool firstRun, bool hadWallpaperFile)
{
    if (m_model.changeOnRun) {
        m_app.changeNow();
        return;
    }
    // The stored selection is the picture WallPaper.bmp holds: the one composed again when the
    // monitors change before the first change of this run.
    if (!firstRun && hadWallpaperFile)
        m_change.noteShownPicture(m_browser.selectedPath());
    // A desktop that forgets its wallpaper when it restarts (a bare X server, sway, Hyprland)
    // is given the last composed wallpaper again; never a file made only just now.
    if (!firstRun && hadWallpaperFile && m_services.wallpaper &&
        !m_services.wallpaper->persistsAcrossRestart())
        m_change.reinstallComposed();
}

void AppLifecycle::fillStartTexts()
{
    m_schedule.resetCountdown();
    m_model.fileListToolTip = texts::fileListToolTip();
    const DisplayMode mode = m_services.display->current();
    m_model.resolutionText = texts::resolutionLine(mode.width, mode.height, mode.depth);
}

void AppLifecycle::prepareNextWallpaper()
{
    if (m_model.changeOnExit)
        m_change.prepareNext(m_app.changeOrder());
}

bool AppLifecycle::saveSettings(bool tellUser)
{
    std::unique_ptr<SettingsStore> store = m_services.openSettings();
    const bool allStored = m_app.settings().write(*store);
    const bool saved = store->save();
    if (saved && allStored)
        return true;
    const QString text =
        !saved ? store->errorText() : texts::settingsPartlyNotSaved(store->rejectedKeys());
    qCWarning(lcLifecycle).noquote() << text;
    if (tellUser)
        m_services.prompts->showError(texts::programTitle(), text);
    return false;
}

void AppLifecycle::turnOffHotkey()
{
    // After the settings were written, so the stored choice stays.
    m_services.hotkey->setEnabled(false);
}

void AppLifecycle::end(bool tellUser)
{
    // A change asked for just before the end finishes first, so WallPaper.bmp holds the picture
    // the stored selection names.
    m_change.waitForIdle();
    prepareNextWallpaper();
    saveSettings(tellUser);
    // The notification-area icon goes with the controller's `ended` signal.
    turnOffHotkey();
    m_schedule.setTimerEnabled(false);
    m_model.windowVisible = false;
}

} // namespace vernoa
