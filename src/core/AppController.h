#pragma once

#include "MainModel.h"
#include "ProgramFolder.h"
#include "browser/FolderBrowser.h"
#include "schedule/ChangeSchedule.h"
#include "wallpaper/CanvasComposer.h"
#include "wallpaper/Rotation.h"

#include <QImage>

#include <QObject>

#include <functional>
#include <memory>

namespace vernoa {

class Clock;
class DisplayQuery;
class SettingsStore;
class SystemColors;
class UserPrompts;
class WallpaperSetter;
class HotkeyPort;

// The program's life: the load sequence that restores the window from the settings file, the
// close question, the minimise rule and the shut-down sequence that writes every setting back.
// Widget-free: the window mirrors `model()` and forwards the user's actions here.
class AppController : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        ProgramFolder folder;
        DisplayQuery* display = nullptr;
        SystemColors* colors = nullptr;
        Clock* clock = nullptr;
        UserPrompts* prompts = nullptr;
        const VolumeSource* volumes = nullptr;
        // How the desktop is told; none where no backend is available.
        WallpaperSetter* wallpaper = nullptr;
        // The global hotkey; none where the program runs without one (tests).
        HotkeyPort* hotkey = nullptr;
        // The settings file, read afresh each time it is opened.
        std::function<std::unique_ptr<SettingsStore>()> openSettings;
    };

    // The window's outer size in twips, and twips per logical pixel.
    static constexpr int kWindowWidthTwips = 10065;
    static constexpr int kWindowHeightTwips = 7650;
    static constexpr int kTwipsPerPixel = 15;

    explicit AppController(Services services, QObject* parent = nullptr);
    ~AppController() override;

    const MainModel& model() const { return m_model; }
    const ProgramFolder& folder() const { return m_services.folder; }

    // Start-up: every step in order, the window hidden unless this is the first run.
    void load();

    // The user asks to close the window (its close box or "閉じる"): Yes ends the program,
    // No hides the window. Returns true when the program ended.
    bool requestClose();
    // The system asks the program to end (a signal, logout): no question, settings written.
    void endBySystem();
    // Writes every setting now without ending (the session manager's save request).
    bool saveSettings(bool tellUser);
    // The window entered the minimised state: it is hidden instead.
    void minimised();
    // The user moved the window; the position is in logical pixels.
    void windowMoved(int xPixels, int yPixels);
    // The user changed a control that holds a setting.
    void setControl(SettingKey key, const SettingValue& value);

    bool hasEnded() const { return m_ended; }

    // The picture folder browser. A drive change that finds the device not ready asks
    // Abort / Retry / Ignore.
    void changeDrive(const QString& rootPath);
    void changeFolder(const QString& path);
    // Selects a file list entry (-1 for none) and runs the selection's reaction before it
    // returns, whoever selects: the user, the rotation or the start-up.
    void selectEntry(int index);
    // Moves the selection to the next picture by the rotation order.
    void advanceSelection();
    const Rotation& rotation() const { return m_rotation; }

    // The change command: the next picture by the rotation order, written to WallPaper.bmp and
    // shown by the desktop. Every trigger (the button, the timer, the hotkey, the tray) ends here.
    void changeNow();
    // A double-click on a file list entry: that picture, at once; the rotation is not moved.
    void applyEntry(int index);

    // The hotkey's field and boxes changed on the desktop side (a captured key, a late answer
    // from the desktop): the values the settings keep follow.
    void hotkeyChanged(const QString& keyText, bool ctrl, bool alt, bool shift, bool enabled,
                       bool editable);

    // The tray's left click: timed changes on or off.
    void toggleTimer();
    // The spinner beside the interval field moved.
    void setSpinnerValue(int value);
    // The tray's double click or menu: the window comes into view.
    void showWindow();
    ChangeSchedule& schedule() { return m_schedule; }

    // The background colour box was clicked.
    void setBackColorChecked(bool checked);
    // The swatch was clicked: the colour dialog; a cancelled dialog keeps the colour.
    void pickBackColor();
    // The threshold field's text was edited; the scroll bar goes through setControl(Size).
    void setThresholdText(const QString& text);

    // "現在の解像度 : 1024X768   24ビット"
    static QString resolutionLine(int width, int height, int depth);
    // Centring position in twips along one axis of `screenPixels` logical pixels.
    static double centringTwips(double screenPixels, int windowTwips);

signals:
    void modelChanged();
    // The shut-down sequence has run; the process should exit.
    void ended();

private:
    void restoreSettings(SettingsStore& store);
    void shutdown(bool tellUser);
    void stampStart();
    void applyTimerState();
    void syncSchedule();

    void notify();
    void updateEnabledStates();
    void updateLayoutControls();
    void applyBackgroundRule();
    void recompose();
    void composeSelected();
    bool writeCanvas();
    void applyWallpaper();
    void installWallpaperFile();
    void reportChange(const QString& problem);
    void stampChange();
    void prepareNextWallpaper();
    void folderLoaded();
    void syncBrowser();

    Services m_services;
    MainModel m_model;
    FolderBrowser m_browser;
    Rotation m_rotation;
    CanvasComposer m_composer;
    ChangeSchedule m_schedule;
    QImage m_canvas;       // the composed canvas until it is written
    QString m_canvasError; // why the selected picture could not be composed
    bool m_ended = false;
    bool m_loading = false;
    bool m_deferCompose = false;
    bool m_composePending = false;
};

} // namespace vernoa
