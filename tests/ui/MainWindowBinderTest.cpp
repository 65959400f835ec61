/*
 * Each test wires a real MainWindow to a Rig's controller through MainWindowBinder, then calls
 * load(), and checks traffic in both directions: the window's controls show what the controller
 * holds, and the user's clicks, keys and close requests reach the controller. The order matters
 * because load() is what pushes the stored settings out, so the binder must already be connected
 * or the window would stay at its designed defaults. Settings text, prompt answers, the clock,
 * volumes and desktop are all set on the rig before or between steps, and results are read back
 * from the rig and the controller.
 */
#include "ui/MainWindowBinder.h"
#include "desktop/hotkey/HotkeyController.h"
#include "platform/hotkey/NoGlobalHotkey.h"
#include "support/ControllerRig.h"
#include "ui/FolderTreeModel.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

// Bundles the usual setup. Members are built in declaration order, so the rig exists before the
// window, and are destroyed in reverse, so the binder goes first, then the window, then the rig it
// points into.
struct BoundWindow
{
    Rig rig;
    MainWindow window;
    std::unique_ptr<MainWindowBinder> binder;

    // `prepare` writes the settings or sets up the rig's fakes before the start.
    explicit BoundWindow(const std::function<void(Rig&)>& prepare = {})
    {
        // An empty std::function means no preparation; the rig is then loaded with whatever it
        // holds by default.
        if (prepare)
            prepare(rig);
        // The binder is held by pointer so it can be made after `prepare` has run and before
        // load(), which is the order every test here needs.
        binder = std::make_unique<MainWindowBinder>(&window, rig.controller.get());
        rig.controller->load();
    }
};

} // namespace

// No settings file is written, so this is the first run: load() shows the window itself, and every
// value checked is what load() produces from the rig's defaults.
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

// Settings are written before the window and binder exist; they only take effect at load(), so the
// field must show the stored text as is, leading zeros and fourth digit included.
TEST(MainWindowBinder, AStoredIntervalIsShownAsStored)
{
    // Longer than the three digits the field takes from the keyboard.
    Rig rig;
    rig.writeSettings("[Main]\r\nChangeTimer=0005\r\n");
    MainWindow window;
    MainWindowBinder binder(&window, rig.controller.get());
    rig.controller->load();
    EXPECT_EQ(window.intervalField()->text().toStdString(), "0005");
}

// The prompts fake answers in order: false stands for No to the quit question and true for Yes.
// The question is recorded as the title and the message joined by '|'.
TEST(MainWindowBinder, ClosingAsksAndNoHidesTheWindow)
{
    BoundWindow b;
    b.rig.prompts.answers = {false};
    b.window.closeButton()->click();
    EXPECT_EQ(b.rig.prompts.questions, QStringList{"ヴェルノア|終了しますか？"});
    EXPECT_FALSE(b.window.isVisible());
    EXPECT_FALSE(b.rig.controller->hasEnded());

    // Shown again and closed by its close box, Yes ends the program with the user's choices.
    b.window.show();
    // Both changes are made in the window only, so the values found in the file afterwards show
    // that ending saves what the user chose, not what was loaded.
    b.window.timerCheck()->click();
    b.window.orderOption(3)->click();
    b.rig.prompts.answers = {true};
    EXPECT_FALSE(b.window.close()); // the window only hides; the program ends
    EXPECT_TRUE(b.rig.controller->hasEnded());
    // The "?" default makes a key that was never written fail the comparison instead of matching
    // by chance.
    IniSettingsFile file(b.rig.dir.filePath("Vernoa.ini"), &ansiCodePage());
    EXPECT_EQ(file.readSetting("Main", "EnableTimer", "?"), "1");
    EXPECT_EQ(file.readSetting("Main", "ChangeMode", "?"), "3");
}

// Minimising is turned into hiding, and the minimised flag is cleared, so showing the window again
// does not bring it back as an icon.
TEST(MainWindowBinder, MinimisingHidesTheWindow)
{
    BoundWindow b;
    b.window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(b.window.isVisible());
    EXPECT_FALSE(b.window.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(b.rig.controller->hasEnded());
}

// A tick must refresh only the time labels: an unchanged pixmap cache key means the preview was
// not set again, and the same item pointer and row mean the file list was not rebuilt.
TEST(MainWindowBinder, ATimerTickRedrawsOnlyTheTimeTexts)
{
    BoundWindow b([](Rig& rig) {
        rig.writeSettings(("[Main]\nWallDir=" + rig.makePictures() +
                           "\nNowWallPaper=0\nEnableTimer=1\nChangeTimer=5\n")
                              .toUtf8());
    });
    const qint64 preview = b.window.previewBox()->pixmap().cacheKey();
    ASSERT_FALSE(b.window.previewBox()->pixmap().isNull());
    const QListWidgetItem* firstEntry = b.window.fileList()->item(0);
    const QString remaining = b.window.remainingLabel()->text();

    // With ChangeTimer=5, moving the fake clock 30 seconds changes the countdown without reaching
    // the due change.
    b.rig.clock.moment = b.rig.clock.moment.addSecs(30);
    b.rig.controller->schedule().tick();
    EXPECT_NE(b.window.remainingLabel()->text(), remaining); // the countdown moved
    EXPECT_EQ(b.window.previewBox()->pixmap().cacheKey(), preview);
    EXPECT_EQ(b.window.fileList()->item(0), firstEntry);
    EXPECT_EQ(b.window.fileList()->currentRow(), 0);
}

TEST(MainWindowBinder, TheWindowMirrorsTheControllerAndSendsOnlyTheUsersMovesBack)
{
    BoundWindow b([](Rig& rig) {
        rig.writeSettings(
            ("[Main]\nWallDir=" + rig.makePictures() + "\nNowWallPaper=0\n").toUtf8());
    });
    ASSERT_GE(b.window.fileList()->count(), 2);
    // The spies count what the controller emits. A count of exactly one after each change shows
    // the window took the value without sending it back, which would emit a second time.
    QSignalSpy browserChanged(b.rig.controller.get(), &AppController::browserChanged);
    QSignalSpy windowChanged(b.rig.controller.get(), &AppController::windowChanged);
    QSignalSpy optionsChanged(b.rig.controller.get(), &AppController::optionsChanged);

    // The controller moves the selection and sets the controls; the window follows and asks
    // for nothing in return.
    b.rig.controller->advanceSelection();
    EXPECT_EQ(b.window.fileList()->currentRow(), 1);
    EXPECT_EQ(browserChanged.count(), 1);
    b.rig.controller->setChangeOnRun(true);
    EXPECT_TRUE(b.window.changeOnRunCheck()->isChecked());
    EXPECT_EQ(windowChanged.count(), 1);
    b.rig.controller->setThreshold(60);
    EXPECT_EQ(b.window.thresholdScroll()->value(), 60);
    EXPECT_EQ(optionsChanged.count(), 1);

    // The user's own moves go to the controller, the owner of the values.
    b.window.fileList()->setCurrentRow(0);
    // Each user move lands in the controller's own state: row 0 becomes the selection, the click
    // turns changeOnRun back off, and the scroll bar's value becomes the threshold.
    EXPECT_EQ(b.rig.controller->browser().selected(), 0);
    b.window.changeOnRunCheck()->click();
    EXPECT_FALSE(b.rig.controller->model().changeOnRun);
    b.window.thresholdScroll()->setValue(20);
    EXPECT_EQ(b.rig.controller->options().threshold(), 20);
}

// The card is listed as a volume but marked not ready, and the prompt answers Ignore. The drive
// list keeps showing the card that was picked, yet the folder tree stays rooted at "/", the drive
// of the folder still in use.
TEST(MainWindowBinder, TheFolderTreeStaysOnTheFoldersDriveAfterIgnore)
{
    QString card;
    BoundWindow b([&card](Rig& rig) {
        card = rig.dir.filePath("card");
        QDir().mkpath(card);
        rig.volumes.list = {{"/", "/"}, {card, "CARD", true}};
        rig.volumes.notReady = {card};
    });
    b.rig.prompts.recoveries = {UserPrompts::Recovery::Ignore};
    b.rig.controller->changeDrive(card);
    EXPECT_EQ(b.window.driveList()->currentData().toString(), card);
    QTreeView* tree = b.window.folderList();
    const auto* folders = qobject_cast<FolderTreeModel*>(tree->model());
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->filePath(tree->rootIndex()), "/");
}

// NoGlobalHotkey with NoMechanism lets the capture run without a desktop. The field needs real
// keyboard focus, so the window is activated and waited for before any key is sent.
TEST(MainWindowBinder, TabMovesOnFromTheHotkeyFieldAndIsNeverTakenAsTheKey)
{
    BoundWindow b;
    NoGlobalHotkey mechanism(HotkeyReason::NoMechanism); // capturing needs no desktop
    HotkeyController hotkey(&mechanism);
    b.binder->setHotkey(&hotkey);
    MainWindow& w = b.window;
    QLineEdit* field = w.hotkeyField();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    const HotkeyState stored = hotkey.state(); // F12 with Ctrl

    // Tab leaves the field, Shift+Tab comes back to it; the stored key stays.
    const struct
    {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool inField; // where the focus is afterwards
    } kMoves[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, true},
        {"Shift+Tab away", Qt::Key_Backtab, Qt::ShiftModifier, false},
        {"Tab back", Qt::Key_Tab, Qt::NoModifier, true},
    };
    for (const auto& move : kMoves) {
        SCOPED_TRACE(move.what);
        // Each key goes to whichever widget holds focus after the previous step, so the table's
        // moves chain: out, back in, out backwards, in forwards.
        QWidget* from = QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        QTest::keyClick(from, move.key, move.modifiers);
        EXPECT_EQ(field->hasFocus(), move.inField);
        // After every move the stored key, the field's text and the Ctrl box must still be F12
        // with Ctrl, so no focus key was captured.
        EXPECT_EQ(hotkey.state(), stored);
        EXPECT_EQ(field->text(), QStringLiteral("F12"));
        EXPECT_TRUE(w.hotkeyCheck(1)->isChecked());
    }

    // The context-menu key neither opens a menu over the field nor becomes the key.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, field->rect().center(),
                              field->mapToGlobal(field->rect().center()));
    // A keyboard-reason context menu event is sent straight to the field; no popup may appear.
    QApplication::sendEvent(field, &menuKey);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup, nullptr) << "a menu opened";
    // A menu that did open is closed so it cannot take the keys that follow.
    if (popup)
        popup->close();
    QTest::keyClick(field, Qt::Key_Menu);
    EXPECT_EQ(hotkey.state(), stored);
    EXPECT_TRUE(field->hasFocus());

    // A modifier key alone is taken when it is let go with no other key in between, and leaves
    // the boxes as they are.
    QTest::keyClick(field, Qt::Key_Control);
    // Ctrl pressed and let go alone is taken as the key itself, while the Ctrl box stays checked
    // as before.
    EXPECT_EQ(field->text(), QStringLiteral("Ctrl"));
    EXPECT_TRUE(w.hotkeyCheck(1)->isChecked());
    QTest::keyClick(field, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Shift"));
    EXPECT_TRUE(w.hotkeyCheck(1)->isChecked());
    EXPECT_FALSE(w.hotkeyCheck(3)->isChecked());

    // Any other key is still taken, Tab with Ctrl among them.
    QTest::keyClick(field, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("F5"));
    // F5 with Shift sets the boxes from the modifiers held: Shift goes on and Ctrl goes off.
    EXPECT_TRUE(w.hotkeyCheck(3)->isChecked());
    EXPECT_FALSE(w.hotkeyCheck(1)->isChecked());
    // With Ctrl held, Tab is captured as the key: the Ctrl box is checked again and focus stays in
    // the field.
    QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Tab"));
    EXPECT_TRUE(w.hotkeyCheck(1)->isChecked());
    EXPECT_TRUE(field->hasFocus());
}
