#include "ui/MainWindowBinder.h"
#include "core/AppController.h"
#include "core/IniSettingsFile.h"
#include "platform/AnsiCodePage.h"
#include "support/FakeVolumes.h"
#include "support/Fakes.h"
#include "ui/MainWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

struct BoundWindow
{
    QTemporaryDir dir;
    FakeDisplay display;
    FakeClock clock;
    FakePrompts prompts;
    FixedSystemColors colors;
    FakeVolumes volumes;
    std::unique_ptr<AppController> controller;
    MainWindow window;
    std::unique_ptr<MainWindowBinder> binder;

    BoundWindow()
    {
        AppController::Services s;
        s.folder = ProgramFolder{dir.path(), true};
        s.display = &display;
        s.colors = &colors;
        s.clock = &clock;
        s.prompts = &prompts;
        s.volumes = &volumes;
        const QString path = dir.filePath("Vernoa.ini");
        s.openSettings = [path] {
            return std::make_unique<IniSettingsFile>(path, &ansiCodePage());
        };
        controller = std::make_unique<AppController>(s);
        binder = std::make_unique<MainWindowBinder>(&window, controller.get());
        controller->load();
    }
};

} // namespace

TEST(MainWindowBinder, TheWindowMirrorsTheLoadedSettings)
{
    BoundWindow b;
    EXPECT_TRUE(b.window.isVisible()); // first run
    EXPECT_EQ(b.window.pos(), QPoint(176, 129));
    EXPECT_EQ(b.window.resolutionLabel()->text(), "現在の解像度 : 1024X768   24ビット");
    EXPECT_EQ(b.window.remainingLabel()->text(), "--時間--分--秒");
    EXPECT_EQ(b.window.nextChangeLabel()->text(), "--:--:--");
    EXPECT_TRUE(b.window.orderOption(1)->isChecked());
    EXPECT_TRUE(b.window.layoutOption(1)->isChecked());
    EXPECT_TRUE(b.window.largeOption(3)->isChecked());
    EXPECT_TRUE(b.window.smallOption(2)->isChecked());
    EXPECT_TRUE(b.window.hotkeyCheck(1)->isChecked());
}

TEST(MainWindowBinder, ClosingAsksAndNoHidesTheWindow)
{
    BoundWindow b;
    b.prompts.answers = {false};
    b.window.closeButton()->click();
    EXPECT_EQ(b.prompts.questions, QStringList{"ヴェルノア|終了しますか？"});
    EXPECT_FALSE(b.window.isVisible());
    EXPECT_FALSE(b.controller->hasEnded());

    // Shown again and closed by its close box, Yes ends the program with the user's choices.
    b.window.show();
    b.window.timerCheck()->click();
    b.window.orderOption(3)->click();
    b.prompts.answers = {true};
    EXPECT_FALSE(b.window.close()); // the window only hides; the program ends
    EXPECT_TRUE(b.controller->hasEnded());
    IniSettingsFile file(b.dir.filePath("Vernoa.ini"), &ansiCodePage());
    EXPECT_EQ(file.readSetting("Main", "EnableTimer", "?"), "1");
    EXPECT_EQ(file.readSetting("Main", "ChangeMode", "?"), "3");
}

TEST(MainWindowBinder, MinimisingHidesTheWindow)
{
    BoundWindow b;
    b.window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(b.window.isVisible());
    EXPECT_FALSE(b.window.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(b.controller->hasEnded());
}
