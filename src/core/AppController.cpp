#include "AppController.h"

#include "Clock.h"
#include "HotkeyPort.h"
#include "SettingsStore.h"
#include "UserPrompts.h"
#include "WallpaperFile.h"
#include "common/NumberText.h"
#include "platform/DisplayQuery.h"
#include "platform/SystemColors.h"
#include "platform/WallpaperSetter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace vernoa {

Q_LOGGING_CATEGORY(lcCore, "vernoa.core", QtWarningMsg)

namespace {
const QString kTitle = QStringLiteral("ヴェルノア");
} // namespace

AppController::AppController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_browser(*m_services.volumes),
      m_schedule([clock = m_services.clock] { return clock->now(); })
{
    // The timer's due change takes the same road as every other trigger.
    connect(&m_schedule, &ChangeSchedule::changeDue, this, &AppController::changeNow);
    connect(&m_schedule, &ChangeSchedule::stateChanged, this, [this] {
        syncSchedule();
        notify();
    });
}

AppController::~AppController() = default;

QString AppController::resolutionLine(int width, int height, int depth)
{
    return QStringLiteral("現在の解像度 : %1X%2   %3ビット").arg(width).arg(height).arg(depth);
}

double AppController::centringTwips(double screenPixels, int windowTwips)
{
    return (screenPixels / 2 - static_cast<double>(windowTwips / kTwipsPerPixel) / 2) *
           kTwipsPerPixel;
}

void AppController::syncSchedule()
{
    MainModel& m = m_model;
    m.lastChangeDate = m_schedule.lastChangeDate();
    m.lastChangeTime = m_schedule.lastChangeTime();
    m.lastChangeText = m_schedule.lastChangeText();
    m.nextChangeText = m_schedule.nextChangeText();
    m.remainingText = m_schedule.remainingText();
    m.trayToolTip = m_schedule.toolTip();
    m.timerIconOn = m_schedule.icon() == TimerIcon::On;
    m.spinnerValue = m_schedule.spinnerValue();
}

void AppController::notify()
{
    // The window follows once the load sequence is over, so it never shows a half-loaded state.
    if (m_loading)
        return;
    m_model.swatchColor = m_services.colors->resolve(m_model.controls.backColor);
    emit modelChanged();
}

void AppController::load()
{
    m_loading = true;
    MainModel& m = m_model;
    const ProgramFolder& folder = m_services.folder;

    // 1. The swatch starts with the desktop colour; it is both the default and the chosen one.
    m.defaultBackColor = kDefaultBackColor;
    m.chosenBackColor = kDefaultBackColor;
    m.controls.backColor = kDefaultBackColor;

    // 2. Ascending order; no layout until the settings say which.
    m.changeOrder = 1;
    m.layoutMode = m.largeMode = m.smallMode = 0;

    // 3. Make sure the wallpaper file exists: the canvas in its first state.
    if (!QFileInfo::exists(folder.wallpaperFile())) {
        QImage canvas(81, 33, QImage::Format_RGB32);
        canvas.fill(m_services.colors->resolve(m.defaultBackColor));
        const QString error = saveBmpAtomically(canvas, folder.wallpaperFile());
        if (!error.isEmpty())
            m_services.prompts->showError(
                kTitle, QStringLiteral("壁紙ファイル %1 を作成できません: %2")
                            .arg(QDir::toNativeSeparators(folder.wallpaperFile()), error));
    }

    // Restoring sets off one composition per restored control; only the last one can be seen,
    // so the picture is composed once, when the options are all in place.
    m_deferCompose = true;

    // 4. The browser starts at the program folder, nothing selected.
    m.volumes = m_browser.volumes();
    m_browser.showDrive(m_browser.volumeOf(folder.path));
    changeFolder(folder.path);
    selectEntry(-1);

    // 5. First run: no settings file yet, so the user sees the window.
    const bool firstRun = !QFileInfo::exists(folder.settingsFile());
    if (firstRun)
        m.windowVisible = true;

    // 6, 7. Every setting, in order, with the window position checked.
    {
        std::unique_ptr<SettingsStore> store = m_services.openSettings();
        restoreSettings(*store);
    }

    // 8. The start counts as the last change.
    stampStart();

    // 9. Timer, icon and labels as the restored box says.
    applyTimerState();

    // 10. Selecting the stored options runs each group's reaction.
    setControl(SettingKey::ChangeMode, m.controls.changeMode);
    setControl(SettingKey::Align, m.controls.align);
    setControl(SettingKey::LargeMode, m.controls.largeMode);
    setControl(SettingKey::SmallMode, m.controls.smallMode);
    m_deferCompose = false;
    if (m_composePending)
        composeSelected();

    // 11. A change at start-up when asked for. Otherwise a desktop that forgets its wallpaper
    // when it restarts (a bare X server, sway, Hyprland) is given WallPaper.bmp again.
    if (m.controls.changeOnRun == 1)
        changeNow();
    else if (!firstRun && m_services.wallpaper && !m_services.wallpaper->persistsAcrossRestart())
        installWallpaperFile();

    // 12. No countdown yet.
    m_schedule.resetCountdown();
    syncSchedule();

    // 13. The resolution line and the file list's tooltip.
    m.fileListToolTip =
        QStringLiteral("壁紙の一覧です。\nクリックすると、プレビューを表示します。\n"
                       "ダブルクリックすると、その壁紙に壁紙を変更します。");
    const DisplayMode mode = m_services.display->current();
    m.resolutionText = resolutionLine(mode.width, mode.height, mode.depth);

    m_loading = false;
    notify();
}

void AppController::restoreSettings(SettingsStore& store)
{
    const DisplayMode mode = m_services.display->current();
    const double dpr = mode.devicePixelRatio > 0 ? mode.devicePixelRatio : 1.0;
    const double screenWidth = mode.width / dpr; // logical pixels
    const double screenHeight = mode.height / dpr;
    const double topCentre = centringTwips(screenHeight, kWindowHeightTwips);
    const double leftCentre = centringTwips(screenWidth, kWindowWidthTwips);

    AppSettings::Defaults defaults;
    defaults.programFolder = m_services.folder.path;
    defaults.centringTop = topCentre;
    defaults.centringLeft = leftCentre;

    for (const SettingSpec& entry : settingTable()) {
        defaults.swatchColor = m_model.controls.backColor;
        const QString defaultText = AppSettings::defaultText(entry.key, defaults);
        SettingValue value = readSetting(store, entry.key, defaultText);
        if (!isValidSetting(entry.key, value)) {
            qCInfo(lcCore) << "stored" << entry.name << "is out of range; using its default";
            value = convertSetting(entry.key, defaultText);
        }
        switch (entry.key) {
        case SettingKey::WallDir: {
            // A folder that no longer exists leaves the browser at the program folder.
            const QString previous = m_model.controls.wallDir;
            changeFolder(std::get<QString>(value));
            if (m_model.controls.wallDir != std::get<QString>(value))
                qCInfo(lcCore) << "stored folder is gone; staying in" << previous;
            continue;
        }
        case SettingKey::NowWallPaper: {
            const int index = std::get<std::int16_t>(value);
            selectEntry(index < m_browser.count() ? index : -1);
            continue;
        }
        case SettingKey::ChangeMode:
        case SettingKey::Align:
        case SettingKey::LargeMode:
        case SettingKey::SmallMode:
        case SettingKey::Top:
        case SettingKey::Left:
            // Plain values here; the option buttons are selected at the end of the start-up.
            m_model.controls.set(entry.key, value);
            break;
        default:
            // Setting a control runs its reaction.
            setControl(entry.key, value);
            continue;
        }

        switch (entry.key) {
        case SettingKey::Top:
            // Only the top-left corner has to be on the screen.
            if (m_model.controls.top >= screenHeight * kTwipsPerPixel || m_model.controls.top < 0)
                m_model.controls.top = topCentre;
            break;
        case SettingKey::Left:
            if (m_model.controls.left >= screenWidth * kTwipsPerPixel || m_model.controls.left < 0)
                m_model.controls.left = leftCentre;
            break;
        default:
            break;
        }
    }
}

void AppController::stampStart()
{
    m_schedule.stampStart();
    syncSchedule();
}

void AppController::applyTimerState()
{
    m_schedule.applyTimerState();
    syncSchedule();
}

void AppController::hotkeyChanged(const QString& keyText, bool ctrl, bool alt, bool shift,
                                  bool enabled, bool editable)
{
    AppSettings& c = m_model.controls;
    c.key = keyText;
    c.ctrl = ctrl ? 1 : 0;
    c.alt = alt ? 1 : 0;
    c.shift = shift ? 1 : 0;
    c.enabled = enabled ? 1 : 0;
    m_model.hotkeyEditable = editable;
    notify();
}

void AppController::toggleTimer()
{
    setControl(SettingKey::EnableTimer,
               static_cast<std::int16_t>(m_model.controls.enableTimer == 1 ? 0 : 1));
}

void AppController::setSpinnerValue(int value)
{
    m_schedule.setSpinnerValue(value);
    m_model.controls.changeTimer = m_schedule.intervalText();
    syncSchedule();
    notify();
}

void AppController::showWindow()
{
    m_model.windowVisible = true;
    notify();
}

bool AppController::requestClose()
{
    if (m_ended)
        return true;
    if (!m_services.prompts->askYesNo(kTitle, QStringLiteral("終了しますか？"))) {
        minimised();
        return false;
    }
    shutdown(true);
    return true;
}

void AppController::endBySystem()
{
    if (!m_ended)
        shutdown(false);
}

void AppController::minimised()
{
    m_model.windowVisible = false;
    notify();
}

void AppController::windowMoved(int xPixels, int yPixels)
{
    m_model.controls.left = static_cast<double>(xPixels) * kTwipsPerPixel;
    m_model.controls.top = static_cast<double>(yPixels) * kTwipsPerPixel;
}

void AppController::setControl(SettingKey key, const SettingValue& value)
{
    MainModel& m = m_model;
    const std::int16_t before = key == SettingKey::NewBackColor ? m.controls.newBackColor : 0;
    m.controls.set(key, value);
    switch (key) {
    case SettingKey::ChangeMode:
        m.changeOrder = m.controls.changeMode;
        break;
    case SettingKey::Align:
        m.layoutMode = m.controls.align;
        updateLayoutControls();
        break;
    case SettingKey::LargeMode:
    case SettingKey::SmallMode:
        if (key == SettingKey::LargeMode)
            m.largeMode = m.controls.largeMode;
        else
            m.smallMode = m.controls.smallMode;
        // Only the enabled states follow; the swatch stays until the layout or the box is
        // clicked again.
        updateEnabledStates();
        recompose();
        break;
    case SettingKey::SaveAspect:
        recompose();
        break;
    case SettingKey::NewBackColor:
        if (m.controls.newBackColor != before) {
            applyBackgroundRule();
            recompose();
        }
        break;
    case SettingKey::BackColor:
        m.chosenBackColor = m.controls.backColor;
        break;
    case SettingKey::Size:
        m.thresholdText = QString::number(m.controls.size);
        break;
    case SettingKey::Key:
        if (m_services.hotkey)
            m_services.hotkey->setKeyText(m.controls.key);
        break;
    case SettingKey::Ctrl:
    case SettingKey::Alt:
    case SettingKey::Shift:
        if (m_services.hotkey)
            m_services.hotkey->setModifiers(m.controls.ctrl == 1, m.controls.alt == 1,
                                            m.controls.shift == 1);
        break;
    case SettingKey::Enabled:
        // Registers the combination; one that cannot be had leaves the box off.
        if (m_services.hotkey)
            m.controls.enabled = m_services.hotkey->setEnabled(m.controls.enabled == 1) ? 1 : 0;
        m.hotkeyEditable = m.controls.enabled != 1;
        break;
    case SettingKey::EnableTimer:
        m_schedule.setTimerEnabled(m.controls.enableTimer == 1);
        syncSchedule();
        break;
    case SettingKey::ChangeTimer:
        // The interval field corrects what it cannot use; the spinner and the next change follow.
        m.controls.changeTimer = m_schedule.setIntervalText(m.controls.changeTimer);
        syncSchedule();
        break;
    default:
        break;
    }
    notify();
}

void AppController::setBackColorChecked(bool checked)
{
    // A click on the box runs the background rule even when the value is unchanged.
    m_model.controls.newBackColor = checked ? 1 : 0;
    applyBackgroundRule();
    recompose();
    notify();
}

void AppController::updateEnabledStates()
{
    MainModel& m = m_model;
    const bool enlargeInAuto = m.layoutMode == 4 && (m.largeMode == 3 || m.smallMode == 3);
    m.backColorEnabled = m.layoutMode == 1 || m.layoutMode == 3 || enlargeInAuto;
    m.keepAspectEnabled = m.layoutMode == 3 || enlargeInAuto;
    m.autoEnabled = m.layoutMode == 4;
}

void AppController::updateLayoutControls()
{
    MainModel& m = m_model;
    updateEnabledStates();
    if (m.backColorEnabled) {
        applyBackgroundRule();
    } else {
        // Nothing of the screen stays uncovered: the desktop colour, and no swatch.
        m.swatchVisible = false;
        m.controls.backColor = m.defaultBackColor;
    }
    recompose();
}

void AppController::applyBackgroundRule()
{
    MainModel& m = m_model;
    const bool chosen = m.controls.newBackColor == 1;
    m.swatchVisible = chosen;
    m.controls.backColor = chosen ? m.chosenBackColor : m.defaultBackColor;
}

void AppController::pickBackColor()
{
    const std::optional<QColor> picked =
        m_services.prompts->pickColor(m_services.colors->resolve(m_model.controls.backColor));
    if (!picked)
        return; // cancelled: the colour stays
    const ColorValue color = ColorValue::fromRgb(picked->red(), picked->green(), picked->blue());
    m_model.controls.backColor = color;
    m_model.chosenBackColor = color;
    recompose();
    notify();
}

void AppController::setThresholdText(const QString& text)
{
    // The scroll bar takes the field's number, rounded and kept within its range; when that
    // moves the bar, the field shows the bar's value in turn.
    m_model.thresholdText = text;
    const double number = roundHalfEven(leadingNumber(text.toStdString()));
    const auto value = static_cast<std::int16_t>(std::clamp(number, 0.0, 100.0));
    if (value != m_model.controls.size) {
        m_model.controls.size = value;
        m_model.thresholdText = QString::number(value);
    }
    notify();
}

void AppController::recompose()
{
    composeSelected();
}

void AppController::composeSelected()
{
    MainModel& m = m_model;
    m_composePending = m_deferCompose;
    if (m_deferCompose)
        return;
    const int index = m.controls.nowWallPaper;
    if (index < 0 || index >= m_browser.count())
        return; // nothing selected: the canvas and the preview stay as they are
    LayoutChoice choice;
    choice.layoutMode = m.controls.align;
    choice.keepAspect = m.controls.saveAspect == 1;
    choice.largeMode = m.controls.largeMode;
    choice.smallMode = m.controls.smallMode;
    choice.threshold = m.controls.size;
    const DisplayMode mode = m_services.display->current();
    Composition c =
        m_composer.compose(m_browser.filePath(index), choice, QSize(mode.width, mode.height),
                           m_services.colors->resolve(m.controls.backColor));
    if (c.mode == RenderMode::None && c.ok())
        return; // no layout chosen yet: nothing is drawn
    m_canvas = std::move(c.canvas);
    m_canvasError = c.error;
    if (!c.preview.isNull())
        m.preview = std::move(c.preview);
    m.previewMessage = c.error;
    // The change button works from the first composition on.
    m.changeEnabled = true;
}

void AppController::changeNow()
{
    if (m_browser.count() == 0)
        return; // nothing changes, not even the time of the last change
    advanceSelection();
    applyWallpaper();
    stampChange();
    notify();
}

void AppController::applyEntry(int index)
{
    if (index < 0 || index >= m_browser.count())
        return;
    if (index != m_model.controls.nowWallPaper)
        selectEntry(index);
    // The selection and the random cycle stay as they are.
    applyWallpaper();
    stampChange();
    notify();
}

bool AppController::writeCanvas()
{
    if (m_canvas.isNull())
        composeSelected(); // the canvas is let go after each change; make it again
    if (!m_canvasError.isEmpty()) {
        // A picture that cannot be read: keep the desktop as it is rather than install a blank.
        reportChange(m_canvasError);
        return false;
    }
    if (m_canvas.isNull())
        return false;
    const QString error = saveBmpAtomically(m_canvas, m_services.folder.wallpaperFile());
    if (!error.isEmpty()) {
        reportChange(QStringLiteral("壁紙ファイル %1 を保存できません: %2")
                         .arg(QDir::toNativeSeparators(m_services.folder.wallpaperFile()), error));
        return false;
    }
    // The canvas is screen-sized; the program lives all day in the tray, so it does not keep it.
    m_canvas = QImage();
    return true;
}

void AppController::applyWallpaper()
{
    if (writeCanvas())
        installWallpaperFile();
}

void AppController::installWallpaperFile()
{
    const QString path = m_services.folder.wallpaperFile();
    if (!m_services.wallpaper) {
        reportChange(QStringLiteral("この環境では壁紙を設定できません。壁紙は %1 に保存しました。")
                         .arg(QDir::toNativeSeparators(path)));
        return;
    }
    QPointer<AppController> self(this);
    m_services.wallpaper->apply(path, [self, path](const WallpaperResult& result) {
        if (!self)
            return;
        if (result.ok()) {
            self->reportChange({});
        } else {
            QString text = result.reason;
            if (result.outcome == WallpaperOutcome::Unsupported)
                text += QStringLiteral("\n壁紙は %1 に保存しました。")
                            .arg(QDir::toNativeSeparators(path));
            self->reportChange(text);
        }
        self->notify();
    });
}

void AppController::reportChange(const QString& problem)
{
    // Shown in the window and the tray, never as a box: a timed change that fails every few
    // minutes must not pile up dialogs.
    if (!problem.isEmpty())
        qCWarning(lcCore).noquote() << problem;
    m_model.changeProblem = problem;
}

void AppController::stampChange()
{
    m_schedule.stampChange();
    syncSchedule();
}

void AppController::prepareNextWallpaper()
{
    // The next picture goes into WallPaper.bmp without telling the desktop: it shows it the
    // next time it loads its wallpaper, and the stored selection continues from it.
    if (m_model.controls.changeOnExit != 1 || m_browser.count() == 0)
        return;
    advanceSelection();
    writeCanvas();
}

void AppController::changeDrive(const QString& rootPath)
{
    const QString before = m_browser.folder();
    QString drive = rootPath;
    for (;;) {
        QString error;
        const FolderBrowser::DriveResult result = m_browser.setDrive(drive, &error);
        if (result == FolderBrowser::DriveResult::Ok)
            break;
        if (result == FolderBrowser::DriveResult::Failed) {
            // Anything else that goes wrong: say so and stay where we were.
            m_services.prompts->showError(QStringLiteral("エラー"), error);
            m_browser.showDrive(m_browser.volumeOf(before));
            break;
        }
        const auto answer = m_services.prompts->askAbortRetryIgnore(
            QStringLiteral("エラー"), QStringLiteral("デバイスの準備ができていません"));
        if (answer == UserPrompts::Recovery::Retry)
            continue;
        if (answer == UserPrompts::Recovery::Ignore) {
            m_browser.showDrive(drive); // the drive list shows it; the folder stays
            break;
        }
        // Abort: back to the drive that holds the current folder.
        drive = m_browser.volumeOf(before);
        if (drive.isEmpty())
            break;
    }
    if (m_browser.folder() != before)
        folderLoaded();
    syncBrowser();
}

void AppController::changeFolder(const QString& path)
{
    QString error;
    const bool ok = m_browser.setFolder(path, &error);
    if (!ok && m_browser.folder() != QDir::cleanPath(path)) {
        // Not there: nothing changes (a start-up with a stale folder stays in the program folder).
        if (m_model.windowVisible)
            m_services.prompts->showError(QStringLiteral("エラー"), error);
        syncBrowser();
        return;
    }
    // A folder that cannot be read loads as an empty list.
    folderLoaded();
    syncBrowser();
}

void AppController::folderLoaded()
{
    m_rotation.reset(m_browser.count());
    m_model.fileNames = m_browser.files();
    m_model.controls.nowWallPaper = -1;
}

void AppController::syncBrowser()
{
    m_model.drivePath = m_browser.drive();
    if (!m_browser.folder().isEmpty())
        m_model.controls.wallDir = m_browser.folder();
    m_model.fileNames = m_browser.files();
    notify();
}

void AppController::selectEntry(int index)
{
    if (index < -1 || index >= m_browser.count())
        index = -1;
    m_model.controls.nowWallPaper = static_cast<std::int16_t>(index);
    // The selection's reaction, the composition of the picture, runs before returning.
    composeSelected();
    notify();
}

void AppController::advanceSelection()
{
    if (m_browser.count() == 0)
        return;
    const auto order = static_cast<ChangeOrder>(
        m_model.changeOrder >= 1 && m_model.changeOrder <= 3 ? m_model.changeOrder : 1);
    selectEntry(m_rotation.advance(m_model.controls.nowWallPaper, order));
}

bool AppController::saveSettings(bool tellUser)
{
    std::unique_ptr<SettingsStore> store = m_services.openSettings();
    const bool allStored = m_model.controls.write(*store);
    const bool saved = store->save();
    if (saved && allStored)
        return true;
    const QString text = !saved ? store->errorText()
                                : QStringLiteral("設定の一部を保存できませんでした: %1")
                                      .arg(store->rejectedKeys().join(QStringLiteral(", ")));
    qCWarning(lcCore).noquote() << text;
    if (tellUser)
        m_services.prompts->showError(kTitle, text);
    return false;
}

void AppController::shutdown(bool tellUser)
{
    // 1. The next wallpaper, prepared when asked for.
    prepareNextWallpaper();
    // 2. Every setting, in order.
    saveSettings(tellUser);
    // 3. The notification-area icon goes with the window.
    // 4. The hotkey is turned off after the settings were written, so the stored choice stays.
    if (m_services.hotkey)
        m_services.hotkey->setEnabled(false);
    m_model.controls.enabled = 0;
    m_schedule.setTimerEnabled(false);
    m_model.windowVisible = false;
    m_ended = true;
    notify();
    emit ended();
}

} // namespace vernoa
