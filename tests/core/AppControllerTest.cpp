/*
 * Drives AppController end to end through the Rig fixture. Each test writes a settings file, calls
 * load(), then issues the commands the window would (changeNow, changeFolder, setLayout,
 * requestClose and others). It reads the results back through model(), settings(), options(),
 * schedule(), browser() and change(). The rig's prompts answer from queued replies and record
 * every question and error, its clock fixes the moment the schedule sees, and its desktop records
 * each image it is handed. Background tests compose on a worker and must call waitForIdle before
 * checking, and folder-watching tests pump events with waitUntil.
 */
#include "core/AppController.h"
#include "core/IniSettingsFile.h"
#include "platform/AnsiCodePage.h"
#include "platform/NativeFiles.h"
#include "schedule/ScheduleTexts.h"
#include "support/ControllerRig.h"
#include "support/SettingsOrder.h"
#include "texts/AppTexts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

} // namespace

TEST(AppController, FirstRunShowsTheWindowAndMakesTheWallpaperFile)
{
    Rig rig;
    rig.controller->load();
    const MainModel& m = rig.controller->model();
    EXPECT_TRUE(m.windowVisible);
    EXPECT_FALSE(QFile::exists(rig.settingsPath())); // not until the program ends

    // With no stored settings, the start writes a first wallpaper file of 81 by 33 pixels filled
    // with the desktop colour. The pixel at (40, 16) is its centre.
    QImage bmp(rig.wallpaperPath(), "BMP");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(81, 33));
    EXPECT_EQ(bmp.pixelColor(40, 16), rig.colors.desktop);

    // Without a stored folder, the list opens on the rig's folder with nothing selected (-1). The
    // position 1935, 2647.5 is the centred one that centringTwips gives for a 1024 by 768 screen.
    EXPECT_EQ(rig.controller->settings().wallDir, rig.dir.path());
    EXPECT_EQ(rig.controller->settings().nowWallPaper, -1);
    EXPECT_EQ(rig.controller->settings().top, 1935);
    EXPECT_EQ(rig.controller->settings().left, 2647.5);
    EXPECT_EQ(m.changeOrder, ChangeOrder::Ascending);
    EXPECT_EQ(rig.controller->options().layout(), LayoutMode::Centre);
    EXPECT_EQ(rig.controller->options().largeMode(), SizeMode::Enlarge);
    EXPECT_EQ(rig.controller->options().smallMode(), SizeMode::Tile);
    // The resolution line is built from the display mode the rig reports, 1024 by 768 at 24 bits
    // unless a test sets another.
    EXPECT_EQ(m.resolutionText, "現在の解像度 : 1024X768   24ビット");
    EXPECT_EQ(rig.controller->schedule().remainingText(), "--時間--分--秒");
    EXPECT_EQ(rig.controller->schedule().nextChangeText(), "--:--:--"); // the timer is off
    // Times of day are held as a fraction of a day, and the start is stamped as the last change:
    // 0.375 × 24 is 9 hours.
    EXPECT_EQ(rig.controller->schedule().lastChangeText(),
              ScheduleTexts::timeText(0.375)); // 9:00:00
    EXPECT_TRUE(rig.prompts.errors.isEmpty());
}

TEST(AppController, TheResolutionLineFollowsTheMonitorsWhenTheyChange)
{
    Rig rig;
    rig.controller->load();
    int windowChanges = 0;
    QObject::connect(rig.controller.get(), &AppController::windowChanged,
                     [&windowChanges] { ++windowChanges; });
    const struct
    {
        DisplayMode mode;
        const char* line;
        int windowChanges; // in all, so far
    } steps[] = {
        {{1920, 1080, 24, 1.0}, "現在の解像度 : 1920X1080   24ビット", 1},
        {{2560, 1440, 32, 1.0}, "現在の解像度 : 2560X1440   32ビット", 2},
        // The same monitor again (another one rearranged): nothing for the window to redraw.
        {{2560, 1440, 32, 1.0}, "現在の解像度 : 2560X1440   32ビット", 2},
        {{1024, 768, 24, 1.0}, "現在の解像度 : 1024X768   24ビット", 3},
    };
    // Each step sets a display mode and reports a monitor change. A mode equal to the last one
    // leaves the line as it was and emits no windowChanged, which the third step checks by keeping
    // the running total at 2.
    for (const auto& step : steps) {
        rig.display.mode = step.mode;
        rig.controller->monitorsChanged();
        EXPECT_EQ(rig.controller->model().resolutionText, QString::fromUtf8(step.line));
        EXPECT_EQ(windowChanges, step.windowChanges) << step.line;
    }
}

TEST(AppController, AnExistingWallpaperFileIsLeftAlone)
{
    Rig rig;
    QImage mine(8, 8, QImage::Format_RGB32);
    mine.fill(Qt::red);
    // Saving a picture before load() shows that the start makes its first wallpaper only when none
    // exists. The 8 by 8 size afterwards proves the file was not replaced.
    ASSERT_TRUE(mine.save(rig.wallpaperPath(), "BMP"));
    rig.controller->load();
    EXPECT_EQ(QImage(rig.wallpaperPath()).size(), QSize(8, 8));
}

TEST(AppController, SettingsAreRestoredAndWrittenInTheirOrder)
{
    Rig rig;
    RecordingSettingsStore store;
    // Pointing the rig at the recording store captures every key read and written, in order, so
    // both sequences can be compared with kSettingsOrder.
    rig.recording = &store;
    rig.controller->load();
    EXPECT_EQ(store.reads, test::kSettingsOrder);
    // load() only reads. Writing happens at the end, here after the Yes to the close question.
    EXPECT_TRUE(store.writes.isEmpty());

    // answers is the queue of replies to yes/no questions, and a single true lets requestClose go
    // ahead.
    rig.prompts.answers = {true};
    EXPECT_TRUE(rig.controller->requestClose());
    EXPECT_EQ(store.writes, test::kSettingsOrder);
}

TEST(AppController, ALaterRunRestoresTheStoredValuesAndStaysHidden)
{
    Rig rig;
    // ChangeMode=3 gives the random order and Align=4 the automatic layout. LargeMode=1 and
    // SmallMode=3 read back as centre and enlarge. BackColor=255 reads back as pure red, so red
    // sits in the low byte of the stored value.
    rig.writeSettings("[Main]\nChangeTimer=5\nEnableTimer=1\nChangeMode=3\nAlign=4\n"
                      "BackColor=255\nNewBackColor=1\n[Auto]\nLargeMode=1\nSmallMode=3\n"
                      "[Position]\nTop=300\nLeft=450.5\n[HotKey]\nKey=F9\nEnabled=1\n");
    rig.controller->load();
    const MainModel& m = rig.controller->model();
    // A stored settings file marks a later run, and the window then starts hidden.
    EXPECT_FALSE(m.windowVisible);
    EXPECT_EQ(rig.controller->settings().changeTimer, "5");
    EXPECT_EQ(m.changeOrder, ChangeOrder::Random);
    EXPECT_EQ(rig.controller->options().layout(), LayoutMode::Automatic);
    EXPECT_EQ(rig.controller->options().largeMode(), SizeMode::Centre);
    EXPECT_EQ(rig.controller->options().smallMode(), SizeMode::Enlarge);
    EXPECT_EQ(rig.controller->options().chosenBackColor(), ColorValue::fromRgb(255, 0, 0));
    EXPECT_EQ(rig.controller->settings().top, 300);
    EXPECT_EQ(rig.controller->settings().left, 450.5);
    EXPECT_EQ(rig.controller->settings().key, "F9");
    // EnableTimer=1 turns the schedule on. The next change is the start plus ChangeTimer minutes:
    // 0.375 + 5/1440 of a day, since a day has 1440 minutes.
    EXPECT_EQ(rig.controller->schedule().icon(), TimerIcon::On);
    EXPECT_EQ(rig.controller->schedule().nextChangeText(),
              ScheduleTexts::timeText(0.375 + 5.0 / 1440)); // 9:05:00
}

TEST(AppController, AWindowPositionOffTheScreenIsCentred)
{
    const struct
    {
        const char* top;
        const char* left;
        double expectedTop;
        double expectedLeft;
    } cases[] = {
        {"99999", "100", 1935, 100},      {"-5", "-1", 1935, 2647.5},
        {"11520", "15360", 1935, 2647.5}, // exactly the screen's height and width
        {"11519", "15359", 11519, 15359}, {"abc", "", 0, 0},
    };
    // Each case uses a fresh rig so that no stored position leaks into the next. The screen is 768
    // × 15 = 11520 twips high and 1024 × 15 = 15360 wide. A value at or past that size, or below
    // zero, is replaced by the centred one, while 11519 and 15359 are kept. Text that is not a
    // number reads as 0, which is on screen, so it stays 0.
    for (const auto& c : cases) {
        Rig rig;
        rig.writeSettings(QByteArray("[Position]\nTop=") + c.top + "\nLeft=" + c.left + "\n");
        rig.controller->load();
        EXPECT_EQ(rig.controller->settings().top, c.expectedTop) << c.top;
        EXPECT_EQ(rig.controller->settings().left, c.expectedLeft) << c.left;
    }
}

TEST(AppController, OutOfRangeValuesNeverStopTheStart)
{
    Rig rig;
    // Every value here is out of its range or not a number. Each must fall back to a default
    // instead of failing the start.
    rig.writeSettings("[Main]\nNowWallPaper=70000\nChangeMode=70000\nAlign=7\nEnableTimer=-3\n"
                      "BackColor=junk\n[Auto]\nSize=250\nLargeMode=0\nSmallMode=x\n"
                      "[HotKey]\nKey=\nCtrl=9\n");
    rig.controller->load();
    const MainModel& m = rig.controller->model();
    // NowWallPaper 70000 matches no entry and becomes -1. ChangeMode 70000 and Align 7 fall back
    // to ascending and centre.
    EXPECT_EQ(rig.controller->settings().nowWallPaper, -1);
    EXPECT_EQ(m.changeOrder, ChangeOrder::Ascending);
    EXPECT_EQ(rig.controller->options().layout(), LayoutMode::Centre);
    // A negative EnableTimer ends up as off (0).
    EXPECT_EQ(rig.controller->settings().enableTimer, 0);
    EXPECT_EQ(rig.controller->options().chosenBackColor(),
              ColorValue::fromRgb(0, 0, 0));                             // "junk" reads as 0
    EXPECT_EQ(rig.controller->options().backColor(), kDefaultBackColor); // no colour of one's own
    // Size 250 is reset to 35 rather than clamped. Unreadable or zero size modes take their
    // defaults, an empty Key becomes F12, and Ctrl=9 ends up as 1.
    EXPECT_EQ(rig.controller->settings().size, 35);
    EXPECT_EQ(rig.controller->options().largeMode(), SizeMode::Enlarge);
    EXPECT_EQ(rig.controller->options().smallMode(), SizeMode::Tile);
    EXPECT_EQ(rig.controller->settings().key, "F12");
    EXPECT_EQ(rig.controller->settings().ctrl, 1);
}

TEST(AppController, NoHidesTheWindowAndYesWritesEverySettingAndEnds)
{
    Rig rig;
    rig.controller->load();
    int ended = 0;
    QObject::connect(rig.controller.get(), &AppController::ended, [&ended] { ++ended; });

    // A No answer hides the window instead of ending: nothing is written and ended is not emitted.
    rig.prompts.answers = {false};
    EXPECT_FALSE(rig.controller->requestClose());
    // Each question is recorded as its title and its text joined by a bar.
    EXPECT_EQ(rig.prompts.questions, QStringList{"ヴェルノア|終了しますか？"});
    EXPECT_FALSE(rig.controller->model().windowVisible);
    EXPECT_FALSE(rig.controller->hasEnded());
    EXPECT_FALSE(QFile::exists(rig.settingsPath()));
    EXPECT_EQ(ended, 0);

    rig.prompts.answers = {true};
    EXPECT_TRUE(rig.controller->requestClose());
    EXPECT_TRUE(rig.controller->hasEnded());
    EXPECT_EQ(ended, 1);
    // The Yes writes every setting. With no colour chosen, BackColor is stored as -2147483647, and
    // the position is stored as its centred twips, with the half kept in Left.
    EXPECT_EQ(rig.stored("Main", "BackColor"), "-2147483647");
    EXPECT_EQ(rig.stored("Position", "Top"), "1935");
    EXPECT_EQ(rig.stored("Position", "Left"), "2647.5");
    EXPECT_EQ(rig.stored("HotKey", "Key"), "F12");
}

TEST(AppController, TheSystemEndsTheProgramWithoutAskingAndTheHotkeyChoiceIsKept)
{
    Rig rig;
    rig.writeSettings("[HotKey]\nEnabled=1\n");
    rig.controller->load();
    // An end the system asks for skips the yes/no question. It turns the hotkey off but writes the
    // Enabled value as the user chose it.
    rig.controller->endBySystem();
    EXPECT_TRUE(rig.prompts.questions.isEmpty());
    EXPECT_TRUE(rig.controller->hasEnded());
    // The hotkey is off now, but the file keeps the user's choice.
    EXPECT_EQ(rig.controller->settings().enabled, 0);
    EXPECT_EQ(rig.stored("HotKey", "Enabled"), "1");
    // A second request (a second signal) does nothing more.
    rig.controller->endBySystem();
    EXPECT_TRUE(rig.prompts.errors.isEmpty());
}

TEST(AppController, AFailedSaveAtExitIsToldToTheUser)
{
    Rig rig;
    rig.controller->load();
    // The settings file cannot be replaced: a folder stands in its place.
    ASSERT_TRUE(QDir(rig.dir.path()).mkdir("Vernoa.ini"));
    rig.prompts.answers = {true};
    // With a folder in the file's place the save fails, and the failure is reported as exactly one
    // error that names the file.
    rig.controller->requestClose();
    ASSERT_EQ(rig.prompts.errors.size(), 1);
    EXPECT_TRUE(rig.prompts.errors.first().contains("Vernoa.ini"));
}

TEST(AppController, CentringFollowsTheScreenAndWindowSize)
{
    // centringTwips converts the screen size in pixels to twips at 15 per pixel and halves what
    // the window leaves. For example, (768 × 15 − 7650) / 2 = 1935, (1024 × 15 − 10065) / 2 =
    // 2647.5, and (1080 × 15 − 7650) / 2 = 4275.
    EXPECT_EQ(AppController::centringTwips(768, 7650), 1935);
    EXPECT_EQ(AppController::centringTwips(1024, 10065), 2647.5);
    EXPECT_EQ(AppController::centringTwips(1080, 7650), 4275);
    EXPECT_EQ(texts::resolutionLine(1366, 768, 16), "現在の解像度 : 1366X768   16ビット");
}

namespace {
void touchFile(const QString& path)
{
    // Creates an empty file or truncates an existing one. A failed ASSERT here ends only this
    // helper, not the calling test.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

TEST(AppController, TheStoredFolderAndSelectionAreRestored)
{
    Rig rig;
    const QString pics = rig.dir.filePath("pics");
    QDir().mkpath(pics);
    // c.txt is not a picture, so the list must hold only a.JPG and b.gif, which also shows that
    // extensions match in either letter case.
    for (const char* name : {"a.JPG", "b.gif", "c.txt"})
        touchFile(pics + "/" + name);
    const struct
    {
        QByteArray stored;
        QString folder;
        int selection;
    } cases[] = {
        {"WallDir=" + pics.toUtf8() + "\nNowWallPaper=1\n", pics, 1},
        {"WallDir=" + pics.toUtf8() + "\nNowWallPaper=2\n", pics, -1}, // beyond the list
        // Not there: kept, with its selection, for when it appears (the list meanwhile shows
        // the program folder).
        {"WallDir=" + rig.dir.filePath("gone").toUtf8() + "\nNowWallPaper=0\n",
         rig.dir.filePath("gone"), 0},
    };
    // Each case rewrites the settings and calls rebuild() before load(). NowWallPaper=2 is past
    // the last of the two pictures, so the selection becomes -1. A folder that is absent keeps
    // both stored values.
    for (const auto& c : cases) {
        rig.writeSettings("[Main]\n" + c.stored);
        rig.rebuild();
        rig.controller->load();
        EXPECT_EQ(rig.controller->settings().wallDir, c.folder) << c.stored.constData();
        EXPECT_EQ(rig.controller->settings().nowWallPaper, c.selection) << c.stored.constData();
        if (c.folder == pics) {
            EXPECT_EQ(rig.controller->browser().files(), (QStringList{"a.JPG", "b.gif"}));
        }
    }
    EXPECT_EQ(rig.controller->model().fileListToolTip,
              "壁紙の一覧です。\nクリックすると、プレビューを表示します。\n"
              "ダブルクリックすると、その壁紙に壁紙を変更します。");
}

TEST(AppController, ADeviceThatIsNotReadyAsksAbortRetryIgnore)
{
    using R = UserPrompts::Recovery;
    const QString question = "エラー|デバイスの準備ができていません";
    // Each case gives the replies to the not-ready question in order and says whether the card
    // becomes ready during the first question. It also gives how many times the question must be
    // asked and where the drive list and the folder end up.
    const struct
    {
        std::deque<R> answers;
        bool readyAfterFirstQuestion;
        int questions;
        bool driveStaysNew;
        bool folderMoves;
    } cases[] = {
        {{R::Abort}, false, 1, false, false},
        {{R::Ignore}, false, 1, true, false},
        {{R::Retry, R::Abort}, false, 2, false, false},
        {{R::Retry}, true, 1, true, true}, // the card was put in before Retry
    };
    for (const auto& c : cases) {
        Rig rig;
        const QString card = rig.dir.filePath("card");
        QDir().mkpath(card);
        rig.volumes.list = {{"/", "/"}, {card, "CARD", true}};
        // notReady lists the volumes reported as not ready. While the card is in it, changeDrive
        // asks Abort, Retry or Ignore.
        rig.volumes.notReady = {card};
        rig.controller->load();
        const QString folder = rig.controller->settings().wallDir;
        // Questions asked during load() are cleared so that only those from changeDrive are
        // counted.
        rig.prompts.questions.clear();
        rig.prompts.recoveries = c.answers;
        // onQuestion runs while a question is open, so clearing notReady there makes the Retry
        // that follows find the card ready.
        if (c.readyAfterFirstQuestion)
            rig.prompts.onQuestion = [&rig] {
                rig.volumes.notReady.clear();
            };
        rig.controller->changeDrive(card);
        EXPECT_EQ(rig.prompts.questions.size(), c.questions);
        for (const QString& q : rig.prompts.questions)
            EXPECT_EQ(q, question);
        // Abort returns the drive list to the root. Ignore keeps the card named in the drive list
        // but leaves the folder where it was. Only a Retry that succeeds moves the folder to the
        // card.
        EXPECT_EQ(rig.controller->browser().drive(), c.driveStaysNew ? card : QString("/"));
        EXPECT_EQ(rig.controller->settings().wallDir, c.folderMoves ? card : folder);
    }
}

TEST(AppController, TheRotationWalksTheListAndANewFolderStartsAFreshCycle)
{
    Rig rig;
    const QString pics = rig.dir.filePath("pics");
    QDir().mkpath(pics);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        touchFile(pics + "/" + name);
    // NowWallPaper=1 selects b. In ascending order, the two advances step to 2 and then wrap round
    // to 0.
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=1\n").toUtf8());
    rig.controller->load();
    rig.controller->advanceSelection();
    EXPECT_EQ(rig.controller->settings().nowWallPaper, 2);
    rig.controller->advanceSelection();
    EXPECT_EQ(rig.controller->settings().nowWallPaper, 0);

    // In random order each pick marks its entry in usedFlags, so one advance leaves exactly one
    // flag set.
    rig.controller->setChangeOrder(ChangeOrder::Random);
    rig.controller->advanceSelection();
    const auto& flags = rig.controller->browser().rotation().usedFlags();
    EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 1);
    rig.controller->changeFolder(pics); // reloading the same folder starts afresh
    EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 0);
    // Reloading the folder also clears the selection to -1.
    EXPECT_EQ(rig.controller->settings().nowWallPaper, -1);

    // An empty folder empties the list, and advancing does nothing.
    QDir().mkpath(rig.dir.filePath("empty"));
    rig.controller->changeFolder(rig.dir.filePath("empty"));
    EXPECT_TRUE(rig.controller->browser().files().isEmpty());
    rig.controller->advanceSelection();
    EXPECT_EQ(rig.controller->settings().nowWallPaper, -1);
}

TEST(AppController, LayoutOptionsEnableTheControlsThatMakeSense)
{
    // layout, large, small -> background box enabled, keep-aspect enabled, automatic part enabled
    const struct
    {
        int layout, large, small;
        bool back, aspect, automatic;
    } cases[] = {
        {1, 3, 2, true, false, false}, {2, 3, 2, false, false, false}, {3, 3, 2, true, true, false},
        {4, 1, 1, false, false, true}, {4, 3, 1, true, true, true},    {4, 1, 3, true, true, true},
        {4, 2, 2, false, false, true},
    };
    // Sub-modes are set before the layout so that the layout's reaction sees them. With layout 4,
    // the automatic one, the box is off when both size modes are 1 or both are 2, and on as soon
    // as either is 3.
    for (const auto& c : cases) {
        Rig rig;
        rig.controller->load();
        rig.controller->setLargeMode(static_cast<SizeMode>(c.large));
        rig.controller->setSmallMode(static_cast<SizeMode>(c.small));
        rig.controller->setLayout(static_cast<LayoutMode>(c.layout));
        EXPECT_EQ(rig.controller->options().backColorEnabled(), c.back)
            << c.layout << c.large << c.small;
        EXPECT_EQ(rig.controller->options().keepAspectEnabled(), c.aspect)
            << c.layout << c.large << c.small;
        EXPECT_EQ(rig.controller->options().autoEnabled(), c.automatic)
            << c.layout << c.large << c.small;
    }
}

TEST(AppController, TheChosenColourIsInEffectOnlyWhereTheScreenStaysUncovered)
{
    Rig rig;
    rig.controller->load();
    const ColorValue red = ColorValue::fromRgb(255, 0, 0);

    // Checking the box shows the swatch. pickBackColor takes the next entry of prompts.colors,
    // where nullopt stands for a cancelled dialog.
    rig.controller->clickBackColor(true);
    EXPECT_TRUE(rig.controller->options().swatchVisible());
    rig.prompts.colors = {QColor(Qt::red)};
    rig.controller->pickBackColor();
    EXPECT_EQ(rig.controller->settings().backColor, red);
    EXPECT_EQ(rig.controller->swatchColor(), QColor(Qt::red));

    // A cancelled dialog keeps the colour.
    rig.prompts.colors = {std::nullopt};
    rig.controller->pickBackColor();
    EXPECT_EQ(rig.controller->settings().backColor, red);

    // Tiling covers the screen: the box is off (still checked), no swatch, the desktop colour.
    rig.controller->setLayout(LayoutMode::Tile);
    EXPECT_FALSE(rig.controller->options().backColorEnabled());
    // newBackColor stays 1 because a disabled box keeps its check. Only the colour in effect falls
    // back to the default.
    EXPECT_EQ(rig.controller->settings().newBackColor, 1);
    EXPECT_FALSE(rig.controller->options().swatchVisible());
    EXPECT_EQ(rig.controller->options().backColor(), kDefaultBackColor);
    // Back to centre: the chosen colour returns.
    rig.controller->setLayout(LayoutMode::Centre);
    EXPECT_TRUE(rig.controller->options().swatchVisible());
    EXPECT_EQ(rig.controller->settings().backColor, red);

    // Automatic with centre for both sizes disables the box; enlarging one enables it, but the
    // swatch waits for the next click on a layout or on the box.
    rig.controller->setLargeMode(SizeMode::Centre);
    rig.controller->setSmallMode(SizeMode::Centre);
    rig.controller->setLayout(LayoutMode::Automatic);
    EXPECT_FALSE(rig.controller->options().backColorEnabled());
    EXPECT_EQ(rig.controller->options().backColor(), kDefaultBackColor);
    rig.controller->setLargeMode(SizeMode::Enlarge);
    EXPECT_TRUE(rig.controller->options().backColorEnabled());
    EXPECT_EQ(rig.controller->options().backColor(), kDefaultBackColor);
    rig.controller->clickBackColor(true);
    EXPECT_EQ(rig.controller->settings().backColor, red);
}

TEST(AppController, TheThresholdFieldAndScrollBarStayEqual)
{
    const struct
    {
        const char* typed;
        int size;
        const char* shown;
    } cases[] = {{"80", 80, "80"}, {"81.5", 82, "82"}, {"150", 100, "100"},
                 {"-3", 0, "0"},   {"abc", 0, "0"},    {"35", 35, "35"}};
    // Typed text is read by its leading number, rounded half to even, clamped to 0..100, and the
    // field is rewritten to match. So 81.5 gives 82, 150 gives 100, and both -3 and abc give 0.
    for (const auto& c : cases) {
        Rig rig;
        rig.controller->load();
        rig.controller->setThresholdText(c.typed);
        EXPECT_EQ(rig.controller->settings().size, c.size) << c.typed;
        EXPECT_EQ(rig.controller->options().thresholdText(), c.shown) << c.typed;
    }
    Rig rig;
    rig.controller->load();
    // The other direction: moving the scroll bar to 81 writes 81 into the field.
    rig.controller->setThreshold(81);
    EXPECT_EQ(rig.controller->options().thresholdText(), "81");
}

namespace {
// A folder of three plain pictures a (red), b (green), c (blue), 100 × 50 each.
QString makeThreePictures(Rig& rig)
{
    const QString pics = rig.dir.filePath("pics");
    QDir().mkpath(pics);
    const std::pair<const char*, Qt::GlobalColor> pictures[] = {
        {"a.bmp", Qt::red}, {"b.bmp", Qt::green}, {"c.bmp", Qt::blue}};
    for (const auto& [name, colour] : pictures) {
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(colour);
        image.save(pics + "/" + name, "BMP");
    }
    return pics;
}

QColor centreOf(const QImage& image)
{
    // Samples the middle pixel, which a centred picture covers whatever colour the border has.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}
} // namespace

TEST(AppController, TheChangeCommandShowsTheNextPictureComposedAtScreenSize)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=1\n").toUtf8());
    rig.controller->load();
    EXPECT_TRUE(rig.controller->change().changeEnabled()); // the stored picture was composed
    EXPECT_TRUE(rig.desktop.shown.isEmpty());

    // The clock moment set before changeNow is the time the change is stamped with: 9:30 is 9.5/24
    // of a day.
    rig.clock.moment = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0));
    rig.controller->changeNow();
    EXPECT_EQ(rig.controller->settings().nowWallPaper, 2);
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    // The desktop is handed a full 1024 by 768 composition, not the 100 by 50 source. With the
    // centre layout, the corner stays the desktop colour.
    EXPECT_EQ(rig.desktop.shown[0].size(), QSize(1024, 768));
    EXPECT_EQ(centreOf(rig.desktop.shown[0]), QColor(Qt::blue));
    EXPECT_EQ(rig.desktop.shown[0].pixelColor(0, 0),
              rig.colors.desktop); // centred on the desktop colour
    EXPECT_EQ(rig.controller->schedule().lastChangeText(), ScheduleTexts::timeText(9.5 / 24));
    EXPECT_TRUE(rig.controller->change().problem().isEmpty());

    // A second change wraps from c (index 2) back to a (index 0).
    rig.controller->changeNow();
    EXPECT_EQ(rig.controller->settings().nowWallPaper, 0);
    ASSERT_EQ(rig.desktop.shown.size(), 2);
    EXPECT_EQ(centreOf(rig.desktop.shown[1]), QColor(Qt::red));
}

TEST(AppController, ADoubleClickAppliesThatPictureAndCountsAsTheLastChange)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    // ChangeMode=3 is random, so the test can check that applying an entry by hand marks none as
    // used.
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nChangeMode=3\n").toUtf8());
    rig.controller->load();
    rig.clock.moment = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0));
    rig.controller->selectEntry(1); // the click that comes first
    rig.controller->applyEntry(1);
    EXPECT_EQ(rig.controller->settings().nowWallPaper, 1);
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    EXPECT_EQ(centreOf(rig.desktop.shown[0]), QColor(Qt::green));
    // The random cycle is untouched, and the next change is due ten minutes on.
    const auto& flags = rig.controller->browser().rotation().usedFlags();
    EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 0);
    // The stamp is a whole-day number plus a day fraction: 46369 for the clock's date and 10/24
    // for 10:00. The next change text adds 10/1440 of a day, which is ten minutes.
    EXPECT_DOUBLE_EQ(rig.controller->schedule().lastChangeDate() +
                         rig.controller->schedule().lastChangeTime(),
                     46369 + 10.0 / 24);
    EXPECT_EQ(rig.controller->schedule().nextChangeText(),
              ScheduleTexts::timeText(10.0 / 24 + 10.0 / 1440));
}

TEST(AppController, TheExitPreparationWritesTheNextPictureWithoutTellingTheDesktop)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    // ChangeOnExit=1 makes the end prepare the next picture, b after the stored a.
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=0\nChangeOnExit=1\n").toUtf8());
    rig.controller->load();
    rig.controller->endBySystem();
    // The prepared picture is written to WallPaper.bmp and its index is stored, but the desktop is
    // never handed it.
    EXPECT_TRUE(rig.desktop.shown.isEmpty());
    EXPECT_EQ(centreOf(QImage(rig.wallpaperPath())), QColor(Qt::green));
    EXPECT_EQ(rig.stored("Main", "NowWallPaper"), "1");
}

TEST(AppController, WithAnEmptyFolderNothingChanges)
{
    Rig rig;
    QDir().mkpath(rig.dir.filePath("empty"));
    rig.writeSettings(
        ("[Main]\nWallDir=" + rig.dir.filePath("empty") + "\nChangeOnExit=1\n").toUtf8());
    rig.controller->load();
    // With no pictures, a change neither reaches the desktop nor moves the stamp. The end's
    // preparation leaves the 81 by 33 first file in place.
    const double before = rig.controller->schedule().lastChangeTime();
    // Ten minutes on, so any new stamp would differ from before.
    rig.clock.moment = rig.clock.moment.addSecs(600);
    rig.controller->changeNow();
    EXPECT_TRUE(rig.desktop.shown.isEmpty());
    EXPECT_EQ(rig.controller->schedule().lastChangeTime(), before);
    rig.controller->endBySystem();
    EXPECT_EQ(QImage(rig.wallpaperPath()).size(), QSize(81, 33)); // still the first one
}

TEST(AppController, AFailedChangeIsShownWithoutABoxAndTheScheduleGoesOn)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    QFile broken(pics + "/b.bmp");
    // Truncating b.bmp leaves a file the list still shows but that cannot be read as a picture.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate)); // now empty
    broken.close();
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=0\n").toUtf8());
    rig.controller->load();

    // A picture that cannot be read: the desktop keeps what it shows.
    rig.clock.moment = QDateTime(QDate(2026, 12, 13), QTime(11, 0, 0));
    rig.controller->changeNow();
    // The selection still moves on to b, and the change is stamped even though nothing was shown.
    EXPECT_EQ(rig.controller->settings().nowWallPaper, 1);
    EXPECT_TRUE(rig.desktop.shown.isEmpty());
    EXPECT_TRUE(rig.controller->change().problem().contains("b.bmp"));
    EXPECT_EQ(rig.controller->schedule().lastChangeText(),
              ScheduleTexts::timeText(11.0 / 24)); // no retry every second

    // The desktop refuses: said, not boxed; the next good change clears it.
    rig.desktop.answer = WallpaperResult::unsupported("none", WallpaperFailure::XfconfBusMissing);
    rig.controller->changeNow();
    EXPECT_TRUE(rig.controller->change().problem().contains("壁紙を設定できません。"));
    EXPECT_TRUE(rig.controller->change().problem().contains("WallPaper.bmp"));
    // An applied answer on the following change clears the problem text.
    rig.desktop.answer = WallpaperResult::applied("fake", true);
    rig.controller->changeNow();
    EXPECT_TRUE(rig.controller->change().problem().isEmpty());
    EXPECT_TRUE(rig.prompts.errors.isEmpty());
}

TEST(AppController, AChangeAtStartUpOrTheFileAgainForDesktopsThatForget)
{
    {
        Rig rig;
        const QString pics = makeThreePictures(rig);
        rig.writeSettings(
            ("[Main]\nWallDir=" + pics + "\nNowWallPaper=0\nChangeOnRun=1\n").toUtf8());
        // ChangeOnRun=1 makes load() change once, from the stored a to b.
        rig.controller->load();
        ASSERT_EQ(rig.desktop.shown.size(), 1);
        EXPECT_EQ(centreOf(rig.desktop.shown[0]), QColor(Qt::green));
    }
    // A desktop that forgets its wallpaper gets back only one the program composed: never the
    // first-state file, whether it is made by this start or was left by an earlier one.
    const struct
    {
        QSize fileBefore; // empty: no WallPaper.bmp before the start
        bool reinstalled;
    } cases[] = {{QSize(), false}, {QSize(81, 33), false}, {QSize(1024, 768), true}};
    for (const auto& c : cases) {
        Rig rig;
        // persistent = false makes the desktop one that forgets its wallpaper. The test expects
        // load() to hand back an existing file only when it is 1024 by 768, never the 81 by 33
        // first-state size.
        rig.desktop.persistent = false;
        rig.writeSettings("[Main]\nChangeOnRun=0\n");
        if (c.fileBefore.isValid()) {
            QImage before(c.fileBefore, QImage::Format_RGB32);
            before.fill(Qt::magenta);
            ASSERT_TRUE(before.save(rig.wallpaperPath(), "BMP"));
        }
        rig.controller->load();
        ASSERT_EQ(rig.desktop.shown.size(), c.reinstalled ? 1 : 0) << c.fileBefore.width();
        if (c.reinstalled) {
            EXPECT_EQ(rig.desktop.shown[0].size(), c.fileBefore);
        }
    }
}

TEST(AppController, TheTimerChangesWhenDueAndTheIntervalFieldCorrectsItself)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    rig.writeSettings(
        ("[Main]\nWallDir=" + pics + "\nNowWallPaper=0\nEnableTimer=1\nChangeTimer=0\n").toUtf8());
    rig.controller->load();
    EXPECT_EQ(rig.controller->settings().changeTimer, "1"); // below 1 becomes 1
    EXPECT_EQ(rig.controller->schedule().icon(), TimerIcon::On);

    // The interval text drives the spinner. The start was stamped at 9:00, so with 10 minutes the
    // moment 9:05:30 leaves 4 minutes 30 seconds.
    rig.controller->setIntervalText(QString("10"));
    EXPECT_EQ(rig.controller->schedule().spinnerValue(), 10);
    rig.clock.moment = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 30));
    rig.controller->schedule().tick();
    EXPECT_EQ(rig.controller->schedule().remainingText(), "4分30秒");
    EXPECT_EQ(rig.controller->schedule().toolTip(), "あと4分30秒後に変更");
    EXPECT_TRUE(rig.desktop.shown.isEmpty());

    rig.clock.moment = QDateTime(QDate(2026, 12, 13), QTime(9, 10, 0));
    // At 9:10 the tick finds the change due and advances to b.
    rig.controller->schedule().tick();
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    EXPECT_EQ(rig.controller->settings().nowWallPaper, 1);
    // A clock jump of hours gives one change, not a burst.
    rig.clock.moment = QDateTime(QDate(2026, 12, 13), QTime(15, 0, 0));
    rig.controller->schedule().tick();
    // The first tick after the jump changes once and stamps 15:00, so the second tick is not due
    // yet.
    rig.controller->schedule().tick();
    EXPECT_EQ(rig.desktop.shown.size(), 2);

    rig.controller->toggleTimer();
    EXPECT_EQ(rig.controller->schedule().icon(), TimerIcon::Off);
    EXPECT_EQ(rig.controller->schedule().nextChangeText(), "--:--:--");
    EXPECT_EQ(rig.controller->schedule().remainingText(), "--時間--分--秒");
}

TEST(AppController, TheHotkeyIsRestoredBeforeItIsTurnedOnAndTurnedOffAfterTheSettingsAreWritten)
{
    Rig rig;
    rig.writeSettings("[HotKey]\nKey=F9\nCtrl=0\nAlt=1\nShift=1\nEnabled=1\n");
    rig.controller->load();
    // Each box is restored in turn, then the hotkey is turned on with all of them in place.
    EXPECT_EQ(rig.hotkey.calls,
              (QStringList{"key F9", "mods 000", "mods 010", "mods 011", "enabled 1"}));
    EXPECT_TRUE(rig.hotkey.state.enabled);
    rig.controller->endBySystem();
    // The hotkey is turned off after the settings are written, which is why the file still holds
    // Enabled=1.
    EXPECT_EQ(rig.hotkey.calls.last(), "enabled 0");
    EXPECT_EQ(rig.stored("HotKey", "Enabled"), "1"); // the user's choice survives
    EXPECT_EQ(rig.stored("HotKey", "Key"), "F9");

    // A combination that cannot be had leaves the box off: the box never claims what is not so.
    // The choice stays in the file, and the next start tries again.
    Rig refused;
    // refuse makes turning the hotkey on fail, so the box is left unchecked.
    refused.hotkey.refuse = true;
    refused.writeSettings("[HotKey]\nEnabled=1\n");
    refused.controller->load();
    EXPECT_FALSE(refused.hotkey.state.enabled);
    refused.controller->endBySystem();
    EXPECT_EQ(refused.stored("HotKey", "Enabled"), "1");
}

TEST(AppController, PickingAColourRedrawsThePreviewAtOnce)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    // NewBackColor=1 puts the chosen colour in effect, and NowWallPaper=2 makes the preview show
    // c.
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=2\nNewBackColor=1\n").toUtf8());
    rig.controller->load();
    ASSERT_FALSE(rig.controller->change().preview().isNull());
    EXPECT_EQ(centreOf(rig.controller->change().preview()), QColor(Qt::blue));
    rig.prompts.colors = {QColor(Qt::red)};
    rig.controller->pickBackColor();
    // Pixel (2, 2) lies in the border outside the picture, and it is redrawn in red without any
    // change command.
    EXPECT_EQ(rig.controller->change().preview().pixelColor(2, 2),
              QColor(Qt::red)); // the border around the picture
    EXPECT_EQ(centreOf(rig.controller->change().preview()), QColor(Qt::blue));
}

TEST(AppController, AStoredColourStaysWithTheAutomaticLayout)
{
    // The layout's reaction at start-up sees the sub-choices as first selected, so the box
    // counts as usable and the stored colour is the one in effect, and the one written back.
    const char* subChoices[] = {"LargeMode=3\n", "LargeMode=1\nSmallMode=1\n"};
    // Both sub-choice sets are in place before the layout reacts. 65280 has green in the middle
    // byte, matching fromRgb(0, 255, 0), and the end must write it back unchanged.
    for (const char* sub : subChoices) {
        Rig rig;
        const QString pics = makeThreePictures(rig);
        rig.writeSettings(("[Main]\nWallDir=" + pics +
                           "\nNowWallPaper=0\nAlign=4\nNewBackColor=1\nBackColor=65280\n"
                           "[Auto]\nSize=0\n" +
                           sub)
                              .toUtf8());
        rig.controller->load();
        EXPECT_EQ(rig.controller->options().backColor(), ColorValue::fromRgb(0, 255, 0)) << sub;
        EXPECT_EQ(rig.controller->swatchColor(), QColor(0, 255, 0)) << sub;
        EXPECT_TRUE(rig.controller->options().swatchVisible()) << sub;
        rig.controller->endBySystem();
        EXPECT_EQ(rig.stored("Main", "BackColor"), "65280") << sub;
    }
}

TEST(AppController, TheChosenColourIsKeptWhileALayoutCoversTheScreen)
{
    Rig rig;
    // Align=1 starts with a stored red colour. Switching to tile puts the default in effect while
    // red is still what gets written.
    rig.writeSettings("[Main]\nAlign=1\nNewBackColor=1\nBackColor=255\n");
    rig.controller->load();
    rig.controller->setLayout(LayoutMode::Tile);
    EXPECT_EQ(rig.controller->options().backColor(), kDefaultBackColor);
    rig.controller->endBySystem();
    EXPECT_EQ(rig.stored("Main", "BackColor"), "255");

    // The next start has the tiles on the desktop colour, and centring brings the red back.
    rig.rebuild();
    rig.controller->load();
    EXPECT_EQ(rig.controller->options().backColor(), kDefaultBackColor);
    rig.controller->setLayout(LayoutMode::Centre);
    EXPECT_EQ(rig.controller->options().backColor(), ColorValue::fromRgb(255, 0, 0));
}

TEST(AppController, AFailureDuringTheStartIsToldOnlyOnceTheStartIsOver)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    rig.writeSettings(("[Main]\nWallDir=" + pics +
                       "\nNowWallPaper=0\nEnableTimer=1\nChangeTimer=1\n[HotKey]\nEnabled=1\n")
                          .toUtf8());
    rig.hotkey.refuse = true;
    // onRefusal runs when the hotkey is refused and reports through tellUser while load() is still
    // running.
    rig.hotkey.onRefusal = [&rig] {
        rig.controller->tellUser("Ctrl+F12 は使用中です。");
    };
    bool loadingWhenShown = true;
    double stampWhenShown = 0;
    // onError records, at the moment the box appears, whether loading was still under way and what
    // the last-change stamp was.
    rig.prompts.onError = [&] {
        loadingWhenShown = rig.controller->isLoading();
        stampWhenShown = rig.controller->schedule().lastChangeTime();
    };
    rig.controller->load();
    EXPECT_TRUE(rig.prompts.errors.isEmpty()); // no box, no event loop inside the start-up

    // Processing events delivers the deferred report, after load() has returned.
    QCoreApplication::processEvents();
    ASSERT_EQ(rig.prompts.errors, QStringList{"ヴェルノア|Ctrl+F12 は使用中です。"});
    EXPECT_FALSE(loadingWhenShown);
    EXPECT_GT(stampWhenShown, 0); // the start was stamped before any tick could be served
    // The refusal does not disturb the stored selection, and nothing reaches the desktop.
    EXPECT_EQ(rig.controller->browser().selected(), 0);
    EXPECT_TRUE(rig.desktop.shown.isEmpty());
}

TEST(AppController, AnEndRequestedWhileAQuestionIsOpenEndsTheProgramOnce)
{
    Rig rig;
    rig.controller->load();
    int ended = 0;
    QObject::connect(rig.controller.get(), &AppController::ended, [&ended] { ++ended; });
    rig.prompts.answers = {true};
    // The question's hook asks for the end while the question is still open. The Yes that follows
    // must find the program already ended.
    rig.prompts.onQuestion = [&rig] {
        rig.controller->endBySystem();
    };
    EXPECT_TRUE(rig.controller->requestClose());
    EXPECT_TRUE(rig.controller->hasEnded());
    EXPECT_EQ(ended, 1); // the Yes that follows does not run the shut-down again
    EXPECT_TRUE(QFile::exists(rig.settingsPath()));

    // Every later request is answered: the process is told to exit again.
    rig.controller->endBySystem();
    EXPECT_EQ(ended, 2);
}

TEST(AppController, ReturningToTheCurrentDriveKeepsTheListAndItsSelection)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    const QString card = rig.dir.filePath("card");
    QDir().mkpath(card);
    rig.volumes.list = {{"/", "/"}, {card, "CARD", true}};
    rig.volumes.notReady = {card};
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=1\nChangeMode=3\n").toUtf8());
    rig.controller->load();
    rig.controller->advanceSelection(); // one random pick is used up
    const int selected = rig.controller->browser().selected();
    const QStringList files = rig.controller->browser().files();
    // The selection, list and flags taken here are the state expected after the failed drive
    // change.
    const std::vector<bool> flags = rig.controller->browser().rotation().usedFlags();
    // A picture that arrives meanwhile would sort first and shift every entry.
    QImage late(8, 8, QImage::Format_RGB32);
    late.fill(Qt::white);
    // 0.bmp sorts before a.bmp, so an unchanged list afterwards shows the folder was not read
    // again.
    ASSERT_TRUE(late.save(pics + "/0.bmp", "BMP"));

    // Abort on the not-ready card returns the drive list to the root and leaves the list,
    // selection and random flags untouched.
    rig.prompts.recoveries = {UserPrompts::Recovery::Abort};
    rig.controller->changeDrive(card);
    EXPECT_EQ(rig.controller->browser().drive(), "/");
    EXPECT_EQ(rig.controller->browser().files(), files);
    EXPECT_EQ(rig.controller->browser().selected(), selected);
    EXPECT_EQ(rig.controller->browser().rotation().usedFlags(), flags);

    // Ignore: the drive list names the card, the folder and its tree stay on their own drive.
    rig.prompts.recoveries = {UserPrompts::Recovery::Ignore};
    rig.controller->changeDrive(card);
    EXPECT_EQ(rig.controller->browser().drive(), card);
    EXPECT_EQ(rig.controller->browser().folder(), pics);
    EXPECT_EQ(rig.controller->browser().folderVolume(), "/");
}

TEST(AppController, AnUnreadableFolderOnAnotherDriveIsShownOnItsOwnDrive)
{
    // Root ignores permission bits, so an unreadable folder cannot be made for it.
    if (geteuid() == 0)
        GTEST_SKIP() << "every folder can be read by root";
    Rig rig;
    const QString card = rig.dir.filePath("card");
    QDir().mkpath(card);
    rig.volumes.list = {{"/", "/"}, {card, "CARD", true}};
    rig.controller->load();
    // WriteOwner alone removes read and execute, so listing the card fails.
    ASSERT_TRUE(QFile::setPermissions(card, QFileDevice::WriteOwner));
    rig.controller->changeDrive(card);
    // Permissions are restored at once so that the temporary folder can be entered and removed
    // when the rig is destroyed.
    QFile::setPermissions(card,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The unreadable folder gives exactly one error, yet the browser still moves to the card with
    // an empty list.
    ASSERT_EQ(rig.prompts.errors.size(), 1);
    // The folder is the card's, its list empty, and the drive list agrees with it.
    EXPECT_EQ(rig.controller->browser().folder(), card);
    EXPECT_TRUE(rig.controller->browser().files().isEmpty());
    EXPECT_EQ(rig.controller->browser().drive(), card);
}

namespace {
// A rig that composes on the worker thread, as the program does, in a folder of three pictures.
struct BackgroundRig : Rig
{
    QString pics;
    // Sets inBackground before rebuild() so that the controller it makes composes on the worker.
    // It then makes the pictures, writes settings that start at a, loads, and waits, so that no
    // start-up work is still running when a test begins.
    explicit BackgroundRig(const QByteArray& settings = {})
    {
        inBackground = true;
        rebuild();
        pics = makeThreePictures(*this);
        // Extra settings are appended inside the [Main] section.
        writeSettings("[Main]\nWallDir=" + pics.toUtf8() + "\nNowWallPaper=0\n" + settings);
        controller->load();
        controller->change().waitForIdle();
    }
};
} // namespace

TEST(AppControllerInBackground, ABurstOfChangesEndsOnTheLastPictureAskedFor)
{
    BackgroundRig rig;
    const double start = rig.controller->schedule().lastChangeTime();
    rig.controller->changeNow();              // b
    rig.controller->changeNow();              // c
    rig.controller->changeNow();              // a: the newest supersedes the others
    EXPECT_TRUE(rig.desktop.shown.isEmpty()); // nothing waits for the worker
    rig.controller->change().waitForIdle();
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    EXPECT_EQ(centreOf(rig.desktop.shown[0]), QColor(Qt::red));
    EXPECT_EQ(centreOf(rig.controller->change().preview()), QColor(Qt::red));
    // The selection is 0, the last one asked for after b and c, even though the earlier requests
    // were superseded.
    EXPECT_EQ(rig.controller->browser().selected(), 0);
    EXPECT_NE(rig.controller->schedule().lastChangeTime(), start);
}

TEST(AppControllerInBackground, AChangeWritesTellsTheDesktopAndThenStampsInThatOrder)
{
    BackgroundRig rig;
    // Two minutes on, so the stamp after the change differs from the start.
    rig.clock.moment = rig.clock.moment.addSecs(120);
    QImage fileWhenTold;
    double stampWhenTold = -1;
    // onApply runs as the desktop is handed the picture and captures both the file on disk and the
    // stamp at that moment.
    rig.desktop.onApply = [&] {
        fileWhenTold = QImage(rig.wallpaperPath());
        stampWhenTold = rig.controller->schedule().lastChangeTime();
    };
    const double start = rig.controller->schedule().lastChangeTime();
    rig.controller->changeNow();
    rig.controller->change().waitForIdle();
    EXPECT_EQ(fileWhenTold.size(), QSize(1024, 768)); // written before the desktop was told
    EXPECT_EQ(centreOf(fileWhenTold), QColor(Qt::green));
    EXPECT_EQ(stampWhenTold, start); // stamped after
    EXPECT_GT(rig.controller->schedule().lastChangeTime(), 0);
    EXPECT_NE(rig.controller->schedule().lastChangeTime(), start);
}

TEST(AppControllerInBackground, ATimerTickWaitsForAChangeStillBeingComposed)
{
    BackgroundRig rig("EnableTimer=1\nChangeTimer=1\n");
    rig.controller->changeNow();
    rig.clock.moment = rig.clock.moment.addSecs(120); // due, but the change is not stamped yet
    rig.controller->schedule().tick();
    // The tick starts no second change while the first is unstamped, so b alone is shown.
    rig.controller->change().waitForIdle();
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    EXPECT_EQ(centreOf(rig.desktop.shown[0]), QColor(Qt::green));
}

TEST(AppControllerInBackground, APictureThatCannotBeReadIsToldAndTheDesktopKeepsItsWallpaper)
{
    BackgroundRig rig;
    QFile damaged(rig.pics + "/b.bmp");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A BMP signature with nothing valid after it makes a file that cannot be decoded.
    damaged.write("BM not a picture");
    damaged.close();
    // The wallpaper's bytes before the change, or empty if the file cannot be opened, kept for
    // comparison afterwards.
    const QByteArray before = [&] {
        QFile f(rig.wallpaperPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    rig.controller->changeNow();
    rig.controller->change().waitForIdle();
    EXPECT_TRUE(rig.desktop.shown.isEmpty());
    EXPECT_FALSE(rig.controller->change().problem().isEmpty());
    EXPECT_FALSE(rig.controller->change().previewMessage().isEmpty());
    QFile after(rig.wallpaperPath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// A change asked for just before the end (the hotkey, `vernoa --change`) may still be composing
// on the worker when the end prepares the next picture. The end lets it finish first: the
// desktop gets the picture asked for, and WallPaper.bmp then holds the prepared one, the
// picture the stored selection names, with nothing written after it.
TEST(AppControllerInBackground, TheEndLetsAChangeInFlightFinishBeforePreparingTheNext)
{
    BackgroundRig rig("ChangeOnExit=1\n");
    rig.controller->changeNow(); // b, on the worker
    // endBySystem waits for the change in flight, so b is already shown when it returns.
    rig.controller->endBySystem();
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    EXPECT_EQ(centreOf(rig.desktop.shown[0]), QColor(Qt::green));
    // Waiting ensures that no later work could overwrite the prepared file before the checks read
    // it.
    rig.controller->change().waitForIdle();
    EXPECT_EQ(rig.stored("Main", "NowWallPaper"), "2");
    EXPECT_EQ(centreOf(QImage(rig.wallpaperPath())), QColor(Qt::blue));
    EXPECT_EQ(rig.desktop.shown.size(), 1); // the prepared picture is not shown
}

namespace {
// Runs the event loop until `done` holds or two seconds have passed.
bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // Events are processed in slices of up to 20 ms so that queued notifications are delivered.
    // The final call reports whether the condition held in time.
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
} // namespace

TEST(AppController, TheListFollowsItsFolderAndKeepsTheSelectionByName)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=1\n").toUtf8());
    rig.controller->load();
    // A picture dropped into the folder sorts right after the selected one.
    QImage dropped(100, 50, QImage::Format_RGB32);
    dropped.fill(Qt::yellow);
    // bb sorts between b and c, moving c to index 3 while b keeps index 1.
    ASSERT_TRUE(dropped.save(pics + "/bb.bmp", "BMP"));
    // The list refreshes from the event loop, so the test waits until it holds four entries.
    ASSERT_TRUE(waitUntil([&] { return rig.controller->browser().count() == 4; }));
    EXPECT_EQ(rig.controller->browser().files(),
              (QStringList{"a.bmp", "b.bmp", "bb.bmp", "c.bmp"}));
    EXPECT_EQ(rig.controller->browser().selected(), 1); // still b.bmp
    // In ascending order the picture after b is now bb, the yellow one.
    rig.controller->changeNow();
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    EXPECT_EQ(centreOf(rig.desktop.shown[0]), QColor(Qt::yellow));

    // The selected picture removed: nothing is selected any more.
    ASSERT_TRUE(QFile::remove(pics + "/bb.bmp"));
    ASSERT_TRUE(waitUntil([&] { return rig.controller->browser().count() == 3; }));
    EXPECT_EQ(rig.controller->browser().selected(), -1);
}

TEST(AppController, AfterThePictureOnScreenIsDeletedTheNextChangeShowsTheOneAfterIt)
{
    const struct
    {
        std::int16_t order;
        QColor next;
    } cases[] = {
        {1, Qt::blue}, // ascending: c after the deleted b
        {2, Qt::red},  // descending: a before it
    };
    // ChangeMode 1 is ascending and 2 descending. The change after a deleted b continues from the
    // place b held.
    for (const auto& c : cases) {
        Rig rig;
        const QString pics = makeThreePictures(rig);
        rig.writeSettings(("[Main]\nWallDir=" + pics +
                           "\nNowWallPaper=0\nChangeMode=" + QString::number(c.order) + "\n")
                              .toUtf8());
        rig.controller->load();
        rig.controller->applyEntry(1); // b on screen
        ASSERT_EQ(rig.desktop.shown.size(), 1);
        ASSERT_TRUE(QFile::remove(pics + "/b.bmp"));
        // Waits for the list to drop b before asking for the change.
        ASSERT_TRUE(waitUntil([&] { return rig.controller->browser().count() == 2; }));
        rig.controller->changeNow();
        ASSERT_EQ(rig.desktop.shown.size(), 2);
        EXPECT_EQ(centreOf(rig.desktop.shown[1]), c.next) << c.order;
    }
}

TEST(AppController, AStoredFolderThatIsNotThereIsKeptToldOnceAndTakenUpWhenItAppears)
{
    Rig rig;
    const QString drive = rig.dir.filePath("drive");
    // The folder does not exist yet, and NowWallPaper=2 must survive until it does.
    rig.writeSettings(("[Main]\nWallDir=" + drive + "\nNowWallPaper=2\n").toUtf8());
    rig.controller->load();
    // The missing-folder report is deferred until events run, and it is given once.
    QCoreApplication::processEvents();
    ASSERT_EQ(rig.prompts.errors.size(), 1);
    EXPECT_TRUE(rig.prompts.errors[0].contains(drive)) << rig.prompts.errors[0].toStdString();
    EXPECT_EQ(rig.controller->browser().folder(), rig.dir.path());
    // The file written now keeps the folder and its selection.
    ASSERT_TRUE(rig.controller->saveSettings(true));
    EXPECT_EQ(rig.stored("Main", "WallDir"), drive);
    EXPECT_EQ(rig.stored("Main", "NowWallPaper"), "2");

    // The drive is mounted: its pictures are listed and the stored one is selected and shown in
    // the preview.
    const QString staging = makeThreePictures(rig);
    // Renaming a finished folder into place makes all three pictures appear at once, as a mount
    // would.
    ASSERT_TRUE(QDir().rename(staging, drive));
    ASSERT_TRUE(waitUntil([&] { return rig.controller->browser().folder() == drive; }));
    EXPECT_EQ(rig.controller->browser().files(), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(rig.controller->browser().selected(), 2);
    EXPECT_EQ(centreOf(rig.controller->change().preview()), QColor(Qt::blue));
    rig.controller->endBySystem();
    EXPECT_EQ(rig.stored("Main", "WallDir"), drive);
    EXPECT_EQ(rig.stored("Main", "NowWallPaper"), "2");
    // The folder's return raises no second error.
    EXPECT_EQ(rig.prompts.errors.size(), 1);

    // Another folder chosen while it is away is the one stored.
    Rig chosen;
    const QString pics = makeThreePictures(chosen);
    chosen.writeSettings(
        ("[Main]\nWallDir=" + chosen.dir.filePath("drive") + "\nNowWallPaper=2\n").toUtf8());
    chosen.controller->load();
    chosen.controller->changeFolder(pics);
    chosen.controller->selectEntry(1);
    chosen.controller->endBySystem();
    EXPECT_EQ(chosen.stored("Main", "WallDir"), pics);
    EXPECT_EQ(chosen.stored("Main", "NowWallPaper"), "1");
}

TEST(AppController, AChangeWhosePictureOrFolderIsGoneChangesNothingAndSaysSo)
{
    Rig rig;
    const QString pics = makeThreePictures(rig);
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=0\n").toUtf8());
    rig.controller->load();
    rig.clock.moment = rig.clock.moment.addSecs(300);
    // Five minutes on, so a stamp would be visible.
    const double start = rig.controller->schedule().lastChangeTime();

    // Gone before the list noticed: the change picks it, finds it missing and tells.
    ASSERT_TRUE(QFile::remove(pics + "/b.bmp"));
    rig.controller->changeNow();
    EXPECT_TRUE(rig.desktop.shown.isEmpty());
    EXPECT_TRUE(rig.controller->change().problem().contains("b.bmp"));
    // A change that finds its picture gone leaves the stamp as it was.
    EXPECT_EQ(rig.controller->schedule().lastChangeTime(), start);

    // The whole folder gone: the list empties and every change says why.
    ASSERT_TRUE(QDir(pics).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return rig.controller->browser().count() == 0; }));
    rig.controller->changeNow();
    EXPECT_TRUE(rig.desktop.shown.isEmpty());
    // With the list empty, the problem names the missing folder.
    EXPECT_TRUE(rig.controller->change().problem().contains("pics"));
    EXPECT_EQ(rig.controller->schedule().lastChangeTime(), start);
}

TEST(AppController, AFolderWhoseNameIsNotUtf8IsChosenStoredAndRestored)
{
    Rig rig;
    // "壁紙" in Shift_JIS, as an archive made on Japanese Windows unpacks it.
    const QByteArray raw = QFile::encodeName(rig.dir.path()) + "/\x95\xC7\x8E\x86";
    // The raw bytes go straight to mkdir and open, so the name on disk is exactly these bytes.
    ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(&buffer, "BMP");
    }
    const int fd = ::open((raw + "/a.bmp").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bmp.constData(), static_cast<size_t>(bmp.size())), bmp.size());
    ::close(fd);
    // decodeName gives the QString the program holds for this name, and changeFolder must reach
    // the same bytes through it.
    const QString folder = NativeFiles::decodeName(raw);

    rig.controller->load();
    rig.controller->changeFolder(folder);
    ASSERT_EQ(rig.controller->browser().folder(), folder);
    ASSERT_EQ(rig.controller->browser().files(), QStringList{"a.bmp"});
    rig.prompts.answers = {true};
    ASSERT_TRUE(rig.controller->requestClose());

    // Stored as text a settings file can hold, the file staying UTF-8.
    QFile file(rig.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("\nWallDir=file://" +
                                 QByteArray(raw).toPercentEncoding("/!$&'()*+,;=:@") + '\n'))
        << written.constData();
    // Decoding and re-encoding as UTF-8 gives back the same bytes only when the whole file is
    // valid UTF-8.
    EXPECT_EQ(QString::fromUtf8(written).toUtf8(), written);

    // The next start is back in that folder, and its picture goes on the desktop.
    rig.rebuild();
    rig.controller->load();
    EXPECT_EQ(rig.controller->browser().folder(), folder);
    ASSERT_EQ(rig.controller->browser().count(), 1);
    rig.controller->changeNow();
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    EXPECT_EQ(centreOf(rig.desktop.shown[0]), QColor(Qt::green));
}

TEST(AppController, AnEmptyFolderWhoseNameIsNotUtf8IsNotToldAsGone)
{
    Rig rig;
    // A lone 0xE9 byte is not valid UTF-8.
    const QByteArray raw = QFile::encodeName(rig.dir.path()) + "/caf\xE9";
    ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);
    rig.controller->load();
    rig.controller->changeFolder(NativeFiles::decodeName(raw));
    ASSERT_EQ(rig.controller->browser().folder(), NativeFiles::decodeName(raw));
    // An empty folder gives no change and no problem text, so it is not mistaken for a missing
    // one.
    rig.controller->changeNow();
    EXPECT_TRUE(rig.controller->change().problem().isEmpty())
        << rig.controller->change().problem().toStdString();
    EXPECT_TRUE(rig.desktop.shown.empty());
    // Gone, it is.
    ASSERT_EQ(::rmdir(raw.constData()), 0);
    rig.controller->changeNow();
    // After rmdir, the same change reports the folder as not found.
    EXPECT_TRUE(rig.controller->change().problem().contains(QStringLiteral("見つかりません")));
}

TEST(AppController, APictureWhoseNameIsNotUtf8GoesOnTheDesktop)
{
    Rig rig;
    const QString pics = rig.dir.filePath("pics");
    QDir().mkpath(pics);
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(&buffer, "BMP");
    }
    // "café.bmp" as an old Latin-1 disk has it: the é is the single byte 0xE9.
    const QByteArray name = QFile::encodeName(pics) + "/caf\xe9.bmp";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bmp.constData(), static_cast<size_t>(bmp.size())), bmp.size());
    ::close(fd);
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\n").toUtf8());
    rig.controller->load();
    // The list holds the one picture despite its name, and changeNow reads it through its native
    // name.
    ASSERT_EQ(rig.controller->browser().count(), 1);
    rig.controller->changeNow();
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    EXPECT_EQ(centreOf(rig.desktop.shown[0]), QColor(Qt::green));
    EXPECT_TRUE(rig.controller->change().problem().isEmpty());
}
