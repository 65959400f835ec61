#pragma once

#include "AppSettings.h"
#include "BrowserSelection.h"
#include "ChangeCommand.h"
#include "LayoutOptions.h"
#include "MainModel.h"
#include "ProgramFolder.h"
#include "schedule/ChangeSchedule.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vernoa {

class Clock;
class DisplayQuery;
class SettingsStore;
class SystemColors;
class UserPrompts;
class WallpaperSetter;
class HotkeyPort;
class AppLifecycle;

// The program's life: the start-up that restores the window from the settings file, the
// close question, the minimise rule and the shut-down that writes every setting back, and the
// routing of the user's actions to the part that owns each value. Widget-free: the window
// mirrors the parts and forwards what the user does here.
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
        // The global hotkey: the owner of its key, boxes and state.
        HotkeyPort* hotkey = nullptr;
        // Compose and write wallpapers on a worker thread (the program); tests may have each
        // composition done before the request returns.
        bool composeInBackground = false;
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
    const LayoutOptions& options() const { return m_options; }
    const BrowserSelection& browser() const { return m_browser; }
    const ChangeCommand& change() const { return m_change; }
    ChangeCommand& change() { return m_change; }
    ChangeSchedule& schedule() { return m_schedule; }
    const ChangeSchedule& schedule() const { return m_schedule; }
    const ProgramFolder& folder() const { return m_services.folder; }
    // The swatch's colour as drawn, system colours resolved.
    QColor swatchColor() const;
    // Every setting as it would be written now, gathered from the values' owners.
    AppSettings settings() const;

    // Start-up: every step in order, the window hidden unless this is the first run. Failures
    // met on the way are told once the start-up is over.
    void load();
    bool isLoading() const { return m_loading; }

    // The user asks to close the window (its close box or "閉じる"): Yes ends the program,
    // No hides the window. Returns true when the program ended.
    bool requestClose();
    // The system asks the program to end (a signal, logout): no question, settings written.
    // Asked again after the end, it says so again.
    void endBySystem();
    bool hasEnded() const { return m_ended; }
    // Writes every setting now without ending (the session manager's save request).
    bool saveSettings(bool tellUser);
    // A failure the user must learn about: a message box, held back until the start-up is over.
    void tellUser(const QString& text);

    // The window entered the minimised state: it is hidden instead.
    void minimised();
    // The tray's double click or menu: the window comes into view.
    void showWindow();
    // The user moved the window; the position is in logical pixels.
    void windowMoved(int xPixels, int yPixels);

    // The controls that hold settings: setting one runs its reaction, as when the user sets it.
    void setChangeOnRun(bool on);
    void setChangeOnExit(bool on);
    void setChangeOrder(ChangeOrder order);
    // The interval field corrects what it cannot use; the spinner and the next change follow.
    void setIntervalText(const QString& text);
    void setTimerEnabled(bool on);
    void setLayout(LayoutMode layout);
    // Only the enabled states follow; the swatch stays until the layout or the box is clicked.
    void setLargeMode(SizeMode mode);
    void setSmallMode(SizeMode mode);
    void setKeepAspect(bool on);
    // The background colour box set by the program: its rule runs only when the mark changes.
    void setBackColorChecked(bool checked);
    // A colour restored for the swatch.
    void setBackColor(ColorValue color);
    // The threshold scroll bar moved.
    void setThreshold(int value);
    // The background colour box was clicked: its rule runs even when the mark stays.
    void clickBackColor(bool checked);
    // The swatch was clicked: the colour dialog; a cancelled dialog keeps the colour.
    void pickBackColor();
    // The threshold field was edited; the scroll bar follows its number.
    void setThresholdText(const QString& text);
    // The spinner beside the interval field moved.
    void setSpinnerValue(int value);
    // The tray's left click: timed changes on or off.
    void toggleTimer();

    // The picture folder browser.
    void changeDrive(const QString& rootPath);
    void changeFolder(const QString& path);
    // Selects a file list entry (-1 for none) and composes it before returning.
    void selectEntry(int index);
    // Moves the selection to the next picture by the rotation order.
    void advanceSelection();

    // The rotation order in effect: the selected one, or the default where none is known.
    ChangeOrder changeOrder() const;

    // The change command: every trigger (the button, the timer, the hotkey, the tray) ends here.
    void changeNow();
    // A double-click on a file list entry: that picture, at once; the rotation is not moved.
    void applyEntry(int index);
    // The monitors were added, removed or rearranged and have settled: the wallpaper on the
    // desktop is composed again for them. Not a change.
    void monitorsChanged();

    // Centring position in twips along one axis of `screenPixels` logical pixels.
    static double centringTwips(double screenPixels, int windowTwips);

signals:
    // What changed, so the window redraws only that.
    void windowChanged();   // visibility, the check boxes, the order, the resolution line
    void optionsChanged();  // the layout options and the swatch
    void browserChanged();  // drives, folder, files and the selection
    void scheduleChanged(); // interval, timer box, time labels, countdown, timer icon
    void previewChanged();  // the preview, its message, the change button, a failed change
    // The shut-down sequence has run; the process should exit.
    void ended();

private:
    // The start and the end, given the parts they restore and write.
    AppLifecycle lifecycle();
    void showHeldMessages();
    void shutdown(bool tellUser);

    void recompose();
    void emitIfRunning(void (AppController::*signal)());

    Services m_services;
    MainModel m_model;
    LayoutOptions m_options;
    BrowserSelection m_browser;
    ChangeSchedule m_schedule;
    ChangeCommand m_change;
    QStringList m_heldMessages;
    bool m_ended = false;
    bool m_loading = false;
};

} // namespace vernoa
