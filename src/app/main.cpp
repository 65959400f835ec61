// Vernoa's composition root: builds the platform services, the logic and the window, and wires
// them together. No rules live here.
#include "app/CommandLine.h"
#include "app/InstanceChannel.h"
#include "app/QtTranslations.h"
#include "browser/Volumes.h"
#include "core/AppController.h"
#include "core/Clock.h"
#include "core/IniSettingsFile.h"
#include "core/MonitorWatch.h"
#include "core/ProgramFolder.h"
#include "desktop/AppIcons.h"
#include "desktop/TrayIcon.h"
#include "desktop/hotkey/HotkeyController.h"
#include "platform/InstanceLocation.h"
#include "platform/LoginStart.h"
#include "platform/MemoryRelease.h"
#include "platform/PlatformServices.h"
#include "platform/WallpaperSetterFactory.h"
#include "platform/hotkey/GlobalHotkeyFactory.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowHost.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/TrayBinder.h"

#include <QApplication>
#include <QLocale>
#include <QSessionManager>

#include <cstdio>

namespace {

void printTo(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The answers that need no display and no running program.
int answerOnConsole(const vernoa::CommandLine& commandLine)
{
    using Action = vernoa::CommandLine::Action;
    switch (commandLine.action()) {
    case Action::Help:
        printTo(stdout, commandLine.helpText());
        return 0;
    case Action::Version:
        printTo(stdout, commandLine.versionText());
        return 0;
    case Action::Autostart: {
        const std::unique_ptr<vernoa::LoginStart> loginStart =
            vernoa::createLoginStart(QCoreApplication::applicationFilePath());
        const bool on = commandLine.autostart();
        const vernoa::LoginStart::Result result = loginStart->setEnabled(on);
        printTo(result.ok() ? stdout : stderr, vernoa::CommandLine::loginStartText(on, result));
        return result.ok() ? 0 : 1;
    }
    case Action::Error:
        printTo(stderr,
                QStringLiteral("vernoa: %1\nTry 'vernoa --help'.\n").arg(commandLine.errorText()));
        return vernoa::CommandLine::kUsageExitCode;
    case Action::Run:
        break;
    }
    return 0;
}

// A command from this start or a later one, taken by the part that owns it.
void runCommand(vernoa::AppController& controller, vernoa::InstanceCommand command)
{
    using Command = vernoa::InstanceCommand;
    switch (command) {
    case Command::None:
        return;
    case Command::Show:
        controller.showWindow();
        return;
    case Command::Change:
        controller.changeNow();
        return;
    case Command::TimerOn:
    case Command::TimerOff:
        controller.setTimerEnabled(command == Command::TimerOn);
        return;
    case Command::TimerToggle:
        controller.toggleTimer();
        return;
    case Command::Quit:
        // Asked for from outside, like a logout: no question, nothing lost.
        controller.endBySystem();
        return;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    vernoa::returnLargeBlocksToTheSystem();
    vernoa::CommandLine commandLine(QStringLiteral(VERNOA_VERSION));
    vernoa::ProgramFolder folder;
    std::unique_ptr<vernoa::InstanceChannel> channel;
    {
        // Before any window: --help, --version and --autostart need no display and leave no
        // file behind, and a command for a running Vernoa is handed over without one.
        QCoreApplication console(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Vernoa"));
        if (commandLine.parse(QCoreApplication::arguments()) != vernoa::CommandLine::Action::Run)
            return answerOnConsole(commandLine);
        folder = vernoa::ProgramFolder::locate();
        channel = std::make_unique<vernoa::InstanceChannel>(vernoa::instanceLocation(folder.path));
        // A Vernoa that is still starting gets this long to begin listening.
        switch (channel->claim(commandLine.command(), std::chrono::seconds(15))) {
        case vernoa::InstanceChannel::Claim::Delivered:
            return 0;
        case vernoa::InstanceChannel::Claim::Failed:
            printTo(stderr, QStringLiteral("vernoa: %1\n").arg(channel->errorText()));
            return 1;
        case vernoa::InstanceChannel::Claim::Primary:
            break;
        }
        // No Vernoa runs that a quit could end.
        if (commandLine.command() == vernoa::InstanceCommand::Quit)
            return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vernoa"));
    QApplication::setApplicationDisplayName(QStringLiteral("ヴェルノア"));
    // A reverse-DNS id: the desktop portal and Wayland compositors know the program by it, and
    // it names the desktop entry (resources/io.github.vernoa.Vernoa.desktop).
    QApplication::setDesktopFileName(QStringLiteral("io.github.vernoa.Vernoa"));
    // The program lives on when its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(vernoa::AppIcons::applicationIcon());
    // Qt's own dialogs and buttons (the colour dialog, Yes and No) in the user's language.
    vernoa::QtTranslations qtTranslations;
    qtTranslations.install(QLocale());

    vernoa::PlatformServices services = vernoa::createPlatformServices();
    vernoa::SystemClock clock;
    vernoa::MessageBoxPrompts prompts;
    vernoa::SystemVolumes volumes;
    // Asks which desktop runs at every change, so a desktop that starts after Vernoa is used.
    vernoa::SessionWallpaperSetter desktop;

    const std::unique_ptr<vernoa::GlobalHotkey> globalHotkey = vernoa::createGlobalHotkey();
    vernoa::HotkeyController hotkey(globalHotkey.get());

    vernoa::AppController::Services wiring;
    wiring.folder = folder;
    wiring.display = services.display.get();
    wiring.colors = services.systemColors.get();
    wiring.clock = &clock;
    wiring.prompts = &prompts;
    wiring.volumes = &volumes;
    wiring.wallpaper = &desktop;
    wiring.hotkey = &hotkey;
    wiring.composeInBackground = true;
    const QString settingsPath = wiring.folder.settingsFile();
    const vernoa::AnsiCodec* codec = services.ansiCodec;
    const vernoa::IniDocument::LineEnd lineEnd = services.settingsLineEnd;
    wiring.openSettings = [settingsPath, codec, lineEnd] {
        return std::make_unique<vernoa::IniSettingsFile>(settingsPath, codec, lineEnd);
    };

    vernoa::AppController controller(std::move(wiring));
    // The window is built when it is first to be seen.
    vernoa::MainWindowHost window(&controller, &hotkey, &prompts);
    if (services.windowFromTheStart)
        window.build();
    // A press of the hotkey takes the change command's road; a combination that cannot be had,
    // or a key the desktop leaves to the user to assign, is told to the user (after the
    // start-up, when it comes while starting).
    QObject::connect(&hotkey, &vernoa::HotkeyController::changeRequested, &controller,
                     &vernoa::AppController::changeNow);
    QObject::connect(&hotkey, &vernoa::HotkeyController::registrationFailed, &controller,
                     &vernoa::AppController::tellUser);
    QObject::connect(&hotkey, &vernoa::HotkeyController::registrationNotice, &controller,
                     &vernoa::AppController::tellUser);
    // Monitors plugged in, removed or rearranged: once they have settled, the wallpaper is
    // composed again for those present.
    vernoa::MonitorWatch monitorWatch;
    monitorWatch.watchScreens();
    QObject::connect(&monitorWatch, &vernoa::MonitorWatch::settled, &controller,
                     &vernoa::AppController::monitorsChanged);

    // The end leaves every event loop, a message box's included: whatever is open when the
    // program ends, the process exits.
    QObject::connect(
        &controller, &vernoa::AppController::ended, &app,
        [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->hide();
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    // A close requested by the system is not questioned, and nothing is lost.
    QObject::connect(services.termination.get(), &vernoa::TerminationWatcher::terminationRequested,
                     &controller, &vernoa::AppController::endBySystem);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &controller,
                     [&controller](QSessionManager&) { controller.saveSettings(false); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller,
                     &vernoa::AppController::endBySystem);

    vernoa::TrayIcon tray;
    const std::unique_ptr<vernoa::LoginStart> loginStart =
        vernoa::createLoginStart(QCoreApplication::applicationFilePath());
    tray.setLoginStart(loginStart.get());
    QObject::connect(&tray, &vernoa::TrayIcon::loginStartFailed, &controller,
                     &vernoa::AppController::tellUser);
    vernoa::TrayBinder trayBinder(&tray, &controller);

    controller.load();
    if (controller.hasEnded())
        return 0;
    // The program's own folder could not be used: the user learns where the settings are kept.
    if (!folder.notice.isEmpty())
        controller.tellUser(folder.notice);
    // The icon comes once the program has loaded; with no tray to hold it, the window stays in
    // view so the program can be reached.
    if (!tray.show())
        controller.showWindow();
    // Where the window is built from the start, it exists natively at once, shown or not.
    if (window.window())
        window.window()->winId();
    // Later starts hand their commands to this one.
    QObject::connect(
        channel.get(), &vernoa::InstanceChannel::commandReceived, &controller,
        [&controller](vernoa::InstanceCommand command) { runCommand(controller, command); });
    // From the moment the program ends, a later start waits for it to go and then starts anew,
    // instead of handing its command to a program that will not act on it.
    QObject::connect(&controller, &vernoa::AppController::ended, channel.get(),
                     &vernoa::InstanceChannel::stopServing);
    if (!channel->listen())
        printTo(stderr, QStringLiteral("vernoa: later starts cannot reach this one: %1\n")
                            .arg(channel->errorText()));
    // This start's own command, once the program is ready.
    runCommand(controller, commandLine.command());
    const int exitCode = QApplication::exec();
    // The socket closes while the application still exists; the lock goes with it.
    channel.reset();
    return exitCode;
}
