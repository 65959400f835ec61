#include "AppController.h"

#include "AppLifecycle.h"
#include "HotkeyPort.h"

#include "Clock.h"
#include "UserPrompts.h"
#include "platform/DisplayQuery.h"
#include "platform/SystemColors.h"
#include "platform/WallpaperSetter.h"
#include "texts/AppTexts.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTimer>

#include <utility>

namespace vernoa {

Q_LOGGING_CATEGORY(lcCore, "vernoa.core", QtWarningMsg)

AppController::AppController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_browser(*m_services.volumes, *m_services.prompts),
      m_schedule([clock = m_services.clock] { return clock->now(); },
                 AppSettings::byDefault().changeTimer),
      m_change({m_services.folder, m_services.display, m_services.colors, m_services.wallpaper,
                m_services.composeInBackground},
               m_browser, m_options, m_schedule)
{
    // The timer's due change takes the same road as every other trigger; while a change is
    // still being composed, the next tick waits for it rather than supersede it.
    connect(&m_schedule, &ChangeSchedule::changeDue, this, [this] {
        if (!m_change.isChanging())
            changeNow();
    });
    connect(&m_schedule, &ChangeSchedule::stateChanged, this,
            [this] { emitIfRunning(&AppController::scheduleChanged); });
    connect(&m_browser, &BrowserSelection::reloaded, this, [this] {
        if (!m_ended)
            emitIfRunning(&AppController::browserChanged);
    });
    // The stored folder came: its stored entry is selected, and a selection is composed.
    connect(&m_browser, &BrowserSelection::awaitedFolderLoaded, this, [this] {
        if (m_ended)
            return;
        emitIfRunning(&AppController::browserChanged);
        m_change.composeSelected();
    });
    connect(&m_change, &ChangeCommand::previewChanged, this,
            [this] { emitIfRunning(&AppController::previewChanged); });
    connect(&m_change, &ChangeCommand::problemChanged, this,
            [this] { emitIfRunning(&AppController::previewChanged); });
}

AppController::~AppController() = default;

double AppController::centringTwips(double screenPixels, int windowTwips)
{
    return (screenPixels / 2 - static_cast<double>(windowTwips / kTwipsPerPixel) / 2) *
           kTwipsPerPixel;
}

AppLifecycle AppController::lifecycle()
{
    return AppLifecycle({*this, m_services, m_model, m_options, m_browser, m_schedule, m_change});
}

void AppController::emitIfRunning(void (AppController::*signal)())
{
    // The window follows once the start-up is over, so it never shows a half-loaded state.
    if (!m_loading)
        emit(this->*signal)();
}

QColor AppController::swatchColor() const
{
    return m_services.colors->resolve(m_options.backColor());
}

AppSettings AppController::settings() const
{
    AppSettings s;
    // The folder as the system writes paths: a settings file from Windows stays byte for byte.
    // A stored folder still awaited stays the user's choice, with its selection.
    const bool awaiting = !m_browser.awaitedFolder().isEmpty();
    s.wallDir = QDir::toNativeSeparators(awaiting ? m_browser.awaitedFolder() : m_browser.folder());
    s.nowWallPaper =
        static_cast<std::int16_t>(awaiting ? m_browser.awaitedSelection() : m_browser.selected());
    s.changeTimer = m_schedule.intervalText();
    s.changeOnRun = m_model.changeOnRun;
    s.changeOnExit = m_model.changeOnExit;
    s.enableTimer = m_schedule.isTimerEnabled();
    s.changeMode = m_model.changeOrder;
    s.align = m_options.layout();
    s.saveAspect = m_options.keepAspect();
    s.newBackColor = m_options.backColorChecked();
    // The colour the user chose, also while a layout that covers the whole screen has the
    // desktop colour in effect: it comes back with the next start.
    s.backColor = m_options.chosenBackColor();
    s.size = m_options.threshold();
    s.largeMode = m_options.largeMode();
    s.smallMode = m_options.smallMode();
    s.top = m_model.top;
    s.left = m_model.left;
    const HotkeySettings hotkey = m_services.hotkey->hotkeySettings();
    s.key = hotkey.keyText;
    s.ctrl = hotkey.ctrl;
    s.alt = hotkey.alt;
    s.shift = hotkey.shift;
    s.enabled = hotkey.enabled;
    return s;
}

// --- Start-up ---

void AppController::load()
{
    m_loading = true;
    lifecycle().start();
    m_loading = false;

    emit windowChanged();
    emit optionsChanged();
    emit browserChanged();
    emit scheduleChanged();
    emit previewChanged();
    // What went wrong on the way is told now, from the event loop, when the program runs.
    if (!m_heldMessages.isEmpty())
        QTimer::singleShot(0, this, &AppController::showHeldMessages);
}

void AppController::tellUser(const QString& text)
{
    qCWarning(lcCore).noquote() << text;
    if (m_ended)
        return;
    // A box opened during the start-up would run the event loop in the middle of it.
    if (m_loading) {
        m_heldMessages << text;
        return;
    }
    m_services.prompts->showError(texts::programTitle(), text);
}

void AppController::showHeldMessages()
{
    const QStringList messages = std::exchange(m_heldMessages, {});
    for (const QString& text : messages) {
        if (m_ended)
            return;
        m_services.prompts->showError(texts::programTitle(), text);
    }
}

// --- Closing and the end ---

bool AppController::requestClose()
{
    if (m_ended)
        return true;
    const bool yes = m_services.prompts->askYesNo(texts::programTitle(), texts::quitQuestion());
    // The system may have ended the program while the question was open.
    if (m_ended)
        return true;
    if (!yes) {
        minimised();
        return false;
    }
    shutdown(true);
    return true;
}

void AppController::endBySystem()
{
    if (m_ended) {
        emit ended();
        return;
    }
    shutdown(false);
}

bool AppController::saveSettings(bool tellUser)
{
    return lifecycle().saveSettings(tellUser);
}

void AppController::shutdown(bool tellUser)
{
    lifecycle().end(tellUser);
    m_ended = true;
    emit windowChanged();
    emit ended();
}

// --- The window ---

void AppController::minimised()
{
    m_model.windowVisible = false;
    emitIfRunning(&AppController::windowChanged);
}

void AppController::showWindow()
{
    m_model.windowVisible = true;
    emitIfRunning(&AppController::windowChanged);
}

void AppController::windowMoved(int xPixels, int yPixels)
{
    m_model.left = static_cast<double>(xPixels) * kTwipsPerPixel;
    m_model.top = static_cast<double>(yPixels) * kTwipsPerPixel;
}

// --- Controls ---

void AppController::setChangeOnRun(bool on)
{
    m_model.changeOnRun = on;
    emitIfRunning(&AppController::windowChanged);
}

void AppController::setChangeOnExit(bool on)
{
    m_model.changeOnExit = on;
    emitIfRunning(&AppController::windowChanged);
}

void AppController::setChangeOrder(ChangeOrder order)
{
    m_model.changeOrder = order;
    emitIfRunning(&AppController::windowChanged);
}

void AppController::setIntervalText(const QString& text)
{
    m_schedule.setIntervalText(text);
}

void AppController::setTimerEnabled(bool on)
{
    m_schedule.setTimerEnabled(on);
}

void AppController::setLayout(LayoutMode layout)
{
    m_options.selectLayout(layout);
    recompose();
}

void AppController::setLargeMode(SizeMode mode)
{
    m_options.selectLargeMode(mode);
    recompose();
}

void AppController::setSmallMode(SizeMode mode)
{
    m_options.selectSmallMode(mode);
    recompose();
}

void AppController::setKeepAspect(bool on)
{
    m_options.setKeepAspect(on);
    recompose();
}

void AppController::setBackColorChecked(bool checked)
{
    if (m_options.backColorChecked() == checked)
        return;
    m_options.setBackColorChecked(checked);
    recompose();
}

void AppController::setBackColor(ColorValue color)
{
    m_options.setChosenBackColor(color);
    emitIfRunning(&AppController::optionsChanged);
}

void AppController::setThreshold(int value)
{
    m_options.setThreshold(value);
    emitIfRunning(&AppController::optionsChanged);
}

void AppController::clickBackColor(bool checked)
{
    m_options.clickBackColor(checked);
    recompose();
}

void AppController::pickBackColor()
{
    const std::optional<QColor> picked =
        m_services.prompts->pickColor(m_services.colors->resolve(m_options.backColor()));
    if (!picked || m_ended)
        return; // cancelled: the colour stays
    m_options.setChosenBackColor(
        ColorValue::fromRgb(picked->red(), picked->green(), picked->blue()));
    recompose();
}

void AppController::setThresholdText(const QString& text)
{
    m_options.setThresholdText(text);
    emitIfRunning(&AppController::optionsChanged);
}

void AppController::setSpinnerValue(int value)
{
    m_schedule.setSpinnerValue(value);
}

void AppController::toggleTimer()
{
    m_schedule.toggleTimer();
}

void AppController::recompose()
{
    emitIfRunning(&AppController::optionsChanged);
    m_change.composeSelected();
}

// --- The browser and the change command ---

void AppController::changeDrive(const QString& rootPath)
{
    QString error;
    m_browser.changeDrive(rootPath, &error);
    if (!error.isEmpty())
        m_services.prompts->showError(texts::errorTitle(), error);
    emitIfRunning(&AppController::browserChanged);
}

void AppController::changeFolder(const QString& path)
{
    QString error;
    m_browser.changeFolder(path, &error);
    if (!error.isEmpty())
        m_services.prompts->showError(texts::errorTitle(), error);
    emitIfRunning(&AppController::browserChanged);
}

void AppController::selectEntry(int index)
{
    m_browser.select(index);
    emitIfRunning(&AppController::browserChanged);
    // The selection's reaction, the composition of the picture, runs before returning.
    m_change.composeSelected();
}

void AppController::advanceSelection()
{
    if (!m_browser.advance(changeOrder()))
        return;
    emitIfRunning(&AppController::browserChanged);
    m_change.composeSelected();
}

ChangeOrder AppController::changeOrder() const
{
    const ChangeOrder order = m_model.changeOrder;
    const bool known = order == ChangeOrder::Ascending || order == ChangeOrder::Descending ||
                       order == ChangeOrder::Random;
    return known ? order : AppSettings::byDefault().changeMode;
}

void AppController::changeNow()
{
    if (m_ended)
        return;
    m_change.changeNow(changeOrder());
    emitIfRunning(&AppController::browserChanged);
}

void AppController::monitorsChanged()
{
    if (m_ended)
        return;
    // The window's resolution line tells the primary monitor as it is now, not as it was when
    // the program started.
    const DisplayMode mode = m_services.display->current();
    const QString line = texts::resolutionLine(mode.width, mode.height, mode.depth);
    if (line != std::exchange(m_model.resolutionText, line))
        emitIfRunning(&AppController::windowChanged);
    m_change.recomposeForMonitors();
}

void AppController::applyEntry(int index)
{
    if (m_ended)
        return;
    m_change.applyEntry(index);
    emitIfRunning(&AppController::browserChanged);
}

} // namespace vernoa
