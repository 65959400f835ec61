// Vernoa's composition root: builds the platform services, the logic and the window, and wires
// them together. No rules live here.
#include "browser/Volumes.h"
#include "core/AppController.h"
#include "core/Clock.h"
#include "core/IniSettingsFile.h"
#include "core/ProgramFolder.h"
#include "desktop/AppIcons.h"
#include "desktop/TrayIcon.h"
#include "desktop/hotkey/HotkeyController.h"
#include "platform/MemoryRelease.h"
#include "platform/PlatformServices.h"
#include "platform/WallpaperSetterFactory.h"
#include "platform/hotkey/GlobalHotkeyFactory.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowBinder.h"
#include "ui/MessageBoxPrompts.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char* argv[])
{
    vernoa::returnLargeBlocksToTheSystem();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vernoa"));
    QApplication::setApplicationDisplayName(QStringLiteral("ヴェルノア"));
    // A reverse-DNS id: the desktop portal and Wayland compositors know the program by it, and
    // it names the desktop entry (resources/io.github.vernoa.Vernoa.desktop).
    QApplication::setDesktopFileName(QStringLiteral("io.github.vernoa.Vernoa"));
    // The program lives on when its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(vernoa::AppIcons::applicationIcon());

    vernoa::PlatformServices services = vernoa::createPlatformServices();
    vernoa::SystemClock clock;
    vernoa::MessageBoxPrompts prompts;
    vernoa::SystemVolumes volumes;
    // Asks which desktop runs at every change, so a desktop that starts after Vernoa is used.
    vernoa::SessionWallpaperSetter desktop;

    const std::unique_ptr<vernoa::GlobalHotkey> globalHotkey = vernoa::createGlobalHotkey();
    vernoa::HotkeyController hotkey(globalHotkey.get());

    vernoa::AppController::Services wiring;
    wiring.folder = vernoa::ProgramFolder::locate();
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
    vernoa::MainWindow window;
    prompts.setParent(&window);
    vernoa::MainWindowBinder binder(&window, &controller);
    binder.setHotkey(&hotkey);
    // A press of the hotkey takes the change command's road; a combination that cannot be had
    // is told to the user (after the start-up, when it is refused while starting).
    QObject::connect(&hotkey, &vernoa::HotkeyController::changeRequested, &controller,
                     &vernoa::AppController::changeNow);
    QObject::connect(&hotkey, &vernoa::HotkeyController::registrationFailed, &controller,
                     &vernoa::AppController::tellUser);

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
    binder.setTray(&tray);

    controller.load();
    if (controller.hasEnded())
        return 0;
    // The icon comes once the window is ready; with no tray to hold it, the window stays in
    // view so the program can be reached.
    if (!tray.show())
        controller.showWindow();
    // The window exists natively from the start, shown or not: the hotkey and the desktop
    // address it, and it tells that the program has finished starting.
    window.winId();
    return QApplication::exec();
}
