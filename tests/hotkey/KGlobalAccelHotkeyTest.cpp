// The hotkey through KDE's global shortcut service, against a fake kglobalaccel on a private
// session bus (the code under test and the fake talk over a real dbus-daemon), and once against
// the real kglobalaccel5 on Xvfb, which shows the fake answers as it does.
#include "hotkey/FakeKGlobalAccel.h"
#include "hotkey/HotkeyPrinters.h"

#include "desktop/hotkey/HotkeyController.h"
#include "platform/hotkey/GlobalHotkeyFactory.h"
#include "platform/hotkey/KGlobalAccelHotkey.h"
#include "support/LiveTools.h"
#include "texts/HotkeyTexts.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

// The component's unique name in every action id this file builds, and the value `vernoaActions`
// filters on to pick out the program's actions from all the service keeps.
const QString kComponent = QStringLiteral("io.github.vernoa.Vernoa");
// The friendly component name passed to each `KGlobalAccelHotkey`; it is also the third string of
// `vernoaActionId`, so the id the fake records must carry it unchanged.
const QString kFriendly = QStringLiteral("ヴェルノア");
constexpr int kWaitMs = 10000; // safety net for a lost answer, never a measure

// A key with modifiers as one Qt key code, as kglobalaccel takes it.
constexpr int combined(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    // `toCombined` ORs the modifier bits into the key value, giving the single int that
    // kglobalaccel's key lists hold; Ctrl+Alt+W is `Qt::Key_W` with the Control and Alt bits set.
    // Being `constexpr`, it lets the constants below be computed at compile time.
    return QKeyCombination(modifiers, key).toCombined();
}

// The field's code for the letter W is its uppercase character, the same value `shortcutKey` is
// expected to turn into `Qt::Key_W`.
constexpr int kVkW = 'W';
constexpr int kVkF12 = 123;
// The Qt form of the field's Ctrl+Alt+W, the key the tests expect the service to be asked for and
// to press.
constexpr int kCtrlAltW = combined(Qt::ControlModifier | Qt::AltModifier, Qt::Key_W);
// Held by another component in several tests, so registering Ctrl+F12 must come back as Taken.
constexpr int kCtrlF12 = combined(Qt::ControlModifier, Qt::Key_F12);
const HotkeyModifiers kCtrlAlt = HotkeyModifier::Control | HotkeyModifier::Alt;

// The four strings kglobalaccel uses as an action id: component unique name, action unique name,
// component friendly name, action friendly name. Tests compare the fake's record against it and
// pass it to the real daemon's calls.
QStringList vernoaActionId()
{
    return {kComponent, QStringLiteral("change-wallpaper"), kFriendly,
            QStringLiteral("壁紙を変更")};
}

class KGlobalAccelHotkeyTest : public ::testing::Test
{
protected:
    // Each test gets a fresh private dbus-daemon, so the fake's actions and the bus names never
    // carry over between tests.
    void SetUp() override
    {
        // Without dbus-daemon there is no bus to run on; the test is skipped rather than failed.
        if (findTool(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed (package dbus)";
        ASSERT_TRUE(m_daemon.start()) << m_daemon.error().toStdString();
        // Two separate connections, so the fake and the code under test are distinct peers and
        // every call between them goes through the daemon, as it would on a desktop.
        m_serviceBus = std::make_unique<QDBusConnection>(
            m_daemon.connect(QStringLiteral("fake-kglobalaccel")));
        m_appBus =
            std::make_unique<QDBusConnection>(m_daemon.connect(QStringLiteral("vernoa-app")));
        // Both must be connected before the fake is built on its connection; a failure ends the
        // setup here.
        ASSERT_TRUE(m_serviceBus->isConnected());
        ASSERT_TRUE(m_appBus->isConnected());
        // The fake is built but not started; tests add held keys or kept actions first and then
        // call `start`, and one test never starts it to see the service missing.
        m_service = std::make_unique<FakeKGlobalAccel>(*m_serviceBus);
    }

    // Drops the fake at the end of each test; after a skip it is still null and `reset` does
    // nothing.
    void TearDown() override { m_service.reset(); }

    std::unique_ptr<KGlobalAccelHotkey> makeHotkey()
    {
        // Each call gives a new mechanism on the application's connection; tests that need several
        // in turn let the earlier one go out of scope first.
        return std::make_unique<KGlobalAccelHotkey>(*m_appBus, kComponent, kFriendly);
    }

    // Vernoa's actions as the service keeps them.
    QList<FakeKGlobalAccel::Action> vernoaActions() const
    {
        // Filters by component only, so another program's action held in the same fake never
        // counts; an empty list means nothing of the program's was left behind.
        QList<FakeKGlobalAccel::Action> out;
        for (const auto& a : m_service->actions()) {
            if (a.component == kComponent)
                out << a;
        }
        return out;
    }

    // A round trip to the service: every signal it sent before has been delivered.
    void roundTrip()
    {
        // A blocking call to the fake over the same connection its signals travel on; D-Bus
        // delivers one sender's messages in order, so by the time the reply is in, every earlier
        // signal has reached this connection. The component "nobody" is not meant to exist; only
        // the round trip matters, not the answer.
        m_appBus->call(QDBusMessage::createMethodCall(
                           QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
                           QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("getComponent"))
                       << QStringLiteral("nobody"));
        // Dispatches the signals that queued while the call blocked, so spies see them before the
        // test counts.
        QTest::qWait(0);
    }

    // The daemon outlives the connections and the fake that use it, since it is declared first and
    // destroyed last.
    PrivateBus m_daemon;
    std::unique_ptr<QDBusConnection> m_serviceBus, m_appBus;
    std::unique_ptr<FakeKGlobalAccel> m_service;
};

TEST_F(KGlobalAccelHotkeyTest, RegistersTheActionUnderTheProgramsNameAndReportsItsPresses)
{
    // Started before the mechanism exists, so `isSupported` can find the service on the bus.
    ASSERT_TRUE(m_service->start());
    auto hotkey = makeHotkey();
    ASSERT_TRUE(hotkey->isSupported());

    // Asks for Ctrl+Alt+W; on failure the refusal text is printed to show why.
    const HotkeyResult result = hotkey->registerHotkey(kVkW, kCtrlAlt);
    EXPECT_EQ(result.code, HotkeyOutcome::Registered) << texts::hotkeyRefusal(result).toStdString();
    EXPECT_TRUE(hotkey->isRegistered());
    // `record` holds what the fake was asked: method calls, calls it could not accept, ids
    // registered, keys and flags requested.
    const auto record = m_service->record();
    EXPECT_TRUE(record.badCalls.isEmpty()) << record.badCalls.join(u' ').toStdString();
    // Exactly one id registered, with all four strings as `vernoaActionId` gives them.
    EXPECT_EQ(record.registeredIds, QList<QStringList>{vernoaActionId()});
    // The field's key as a Qt key code, set now (2) and in place of any kept key (4).
    EXPECT_EQ(record.askedKeys, QList<int>{kCtrlAltW});
    // 6 is 2 | 4, the two flags named in the comment above.
    EXPECT_EQ(record.askedFlags, 6u);
    // One action for the component, holding just the requested key.
    ASSERT_EQ(vernoaActions().size(), 1);
    EXPECT_EQ(vernoaActions().constFirst().keys, QList<int>{kCtrlAltW});

    QSignalSpy activated(hotkey.get(), &GlobalHotkey::activated);
    // Another program's key is not the hotkey; signals arrive in the order sent, so the last
    // press proves the first was seen and passed over.
    m_service->holdKey(QStringLiteral("org.kde.kwin"), QStringLiteral("KWin"),
                       QStringLiteral("Show Desktop"), QStringLiteral("デスクトップを表示"),
                       kCtrlF12);
    // Ctrl+F12 arrives first and must not raise `activated`.
    m_service->press(kCtrlF12);
    m_service->press(kCtrlAltW);
    // Waits for the Ctrl+Alt+W press; the round trip after it lets any extra activation show, so
    // the count of exactly one is meaningful.
    ASSERT_TRUE(activated.wait(kWaitMs));
    roundTrip();
    EXPECT_EQ(activated.count(), 1);
    // A second press is counted separately, bringing the total to two.
    m_service->press(kCtrlAltW);
    ASSERT_TRUE(activated.wait(kWaitMs));
    EXPECT_EQ(activated.count(), 2);
}

TEST_F(KGlobalAccelHotkeyTest, AHeldKeyIsOnePress)
{
    // With releases, presses a moment apart are presses; without, presses more than a second
    // apart are.
    for (const auto& [releases, apart] : {std::pair{true, 300}, std::pair{false, 1500}}) {
        // Names the failing pass in the output, since both passes run the same checks.
        SCOPED_TRACE(releases ? "with releases" : "without releases");
        // Set before the start on the first pass; on the second pass the fake is already running
        // and the flag is changed on it while running.
        m_service->sendsReleases = releases;
        // The fake is started once, on the first pass; the second pass reuses it. The first pass's
        // hotkey is destroyed at the end of its iteration, before the second registers the same
        // key.
        if (releases) {
            ASSERT_TRUE(m_service->start());
        }
        auto hotkey = makeHotkey();
        ASSERT_TRUE(hotkey->registerHotkey(kVkW, kCtrlAlt).ok());
        QSignalSpy activated(hotkey.get(), &GlobalHotkey::activated);
        // Three holds of the same key; whatever each hold sends, each must count as a single
        // activation, and the later two are spaced by `apart` from the hold before.
        m_service->hold(kCtrlAltW, 30);
        m_service->hold(kCtrlAltW, 0, apart);
        m_service->hold(kCtrlAltW, 3, apart);
        // Its result is not asserted; the exact count below is the check, after a round trip lets
        // any fourth activation arrive.
        waitUntil([&] { return activated.count() >= 3; }, kWaitMs);
        roundTrip();
        EXPECT_EQ(activated.count(), 3);
    }
}

TEST_F(KGlobalAccelHotkeyTest, ACombinationAnotherProgramHoldsIsToldWithItsNamesAndLeavesNothing)
{
    // The other program holds Ctrl+F12 before the fake starts, as if it had been there all along.
    m_service->holdKey(QStringLiteral("kwin"), QStringLiteral("KWin"),
                       QStringLiteral("Show Desktop"), QStringLiteral("デスクトップを表示"),
                       kCtrlF12);
    ASSERT_TRUE(m_service->start());
    auto hotkey = makeHotkey();
    // The controller drives the mechanism as the settings window does: key text, then modifiers in
    // the order Ctrl, Alt, Shift, then the switch.
    HotkeyController controller(hotkey.get());
    QSignalSpy failed(&controller, &HotkeyController::registrationFailed);
    ASSERT_TRUE(controller.setKeyText(QStringLiteral("F12")));
    ASSERT_TRUE(controller.setModifiers(true, false, false));

    // Turning on fails and returns false; the refusal goes out once through `registrationFailed`
    // and stays as `lastError`.
    EXPECT_FALSE(controller.setEnabled(true));
    // The exact message the user sees, naming the other program's friendly names as the service
    // reported them.
    const QString told = QStringLiteral("Ctrl+F12 は「KWin」の「デスクトップを表示」にすでに"
                                        "使われています。別の組み合わせを選んでください。");
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), told);
    EXPECT_EQ(controller.state().lastError, told);
    EXPECT_FALSE(hotkey->isRegistered());
    // The action named for the attempt is gone again; the other program keeps its key.
    EXPECT_TRUE(vernoaActions().isEmpty());
    // Only the other program's action is left, still with Ctrl+F12.
    ASSERT_EQ(m_service->actions().size(), 1);
    EXPECT_EQ(m_service->actions().constFirst().keys, QList<int>{kCtrlF12});

    // The same answer from the mechanism itself, as Taken.
    const HotkeyResult result = hotkey->registerHotkey(kVkF12, HotkeyModifier::Control);
    // Without the controller the outcome is Taken, and the text built from the result is the same
    // as the controller's.
    EXPECT_EQ(result.code, HotkeyOutcome::Taken);
    EXPECT_EQ(texts::hotkeyRefusal(result), told);
}

// Both ways kglobalaccel tells a change: a list of key sequences (5.90 and later), a list of
// keys (before).
class KGlobalAccelChange : public KGlobalAccelHotkeyTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(KGlobalAccelChange, AKeyGivenInTheDesktopsSettingsShowsInTheFieldAndFires)
{
    // The parameter chooses which change signal the fake sends; true is the older form, named
    // `KeysBefore590` below.
    m_service->changeSignalBefore590 = GetParam();
    ASSERT_TRUE(m_service->start());
    auto hotkey = makeHotkey();
    HotkeyController controller(hotkey.get());
    QSignalSpy change(&controller, &HotkeyController::changeRequested);
    QSignalSpy failed(&controller, &HotkeyController::registrationFailed);
    ASSERT_TRUE(controller.setKeyText(QStringLiteral("W")));
    ASSERT_TRUE(controller.setModifiers(true, true, false));
    // Registered as Ctrl+Alt+W before the change arrives.
    ASSERT_TRUE(controller.setEnabled(true));

    const int ctrlShiftF5 = combined(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F5);
    // One sequence of one key, as the desktop's settings would assign it; the fake sends the
    // change signal in the chosen form.
    m_service->assignInSettings(vernoaActionId(), {{ctrlShiftF5}});
    // The field follows the change; the modifiers become Ctrl+Shift and the switch stays on.
    ASSERT_TRUE(
        waitUntil([&] { return controller.state().keyText == QStringLiteral("F5"); }, kWaitMs));
    EXPECT_TRUE(controller.state().ctrl);
    EXPECT_FALSE(controller.state().alt);
    EXPECT_TRUE(controller.state().shift);
    EXPECT_TRUE(controller.state().checked);
    // Kept at exit.
    const HotkeySettings kept = controller.hotkeySettings();
    EXPECT_EQ(kept.keyText, QStringLiteral("F5"));
    EXPECT_TRUE(kept.enabled);

    // A press of the new key is reported through `changeRequested`, with no failure on the way.
    m_service->press(ctrlShiftF5);
    ASSERT_TRUE(change.wait(kWaitMs));
    EXPECT_EQ(failed.count(), 0);

    // Turned off, the action goes whatever key it had.
    controller.setEnabled(false);
    EXPECT_TRUE(vernoaActions().isEmpty());
}

// Runs the change test once per signal form; the name generator gives each run a readable suffix
// instead of a parameter index.
INSTANTIATE_TEST_SUITE_P(Signals, KGlobalAccelChange, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("KeysBefore590")
                                               : std::string("KeySequences");
                         });

TEST_F(KGlobalAccelHotkeyTest, AKeyTakenAwayOrOneTheWindowCannotShowTurnsTheHotkeyOffAndSaysWhy)
{
    // One case per kind of change the window cannot keep: what it is for the trace, the key
    // sequences the settings send, and the message expected.
    struct Row
    {
        const char* what;
        QList<QList<int>> given;
        QString told;
    };
    const Row rows[] = {
        {"no key",
         {},
         QStringLiteral("デスクトップのショートカットの設定で Ctrl+Alt+W の割り当てが外された"
                        "ため、ホットキーを止めました。")},
        {"the Meta key",
         {{combined(Qt::MetaModifier, Qt::Key_W)}},
         QStringLiteral("デスクトップのショートカットの設定でホットキーが Meta+W に変えられまし"
                        "たが、この組み合わせは Ctrl・Alt・Shift とキーの欄では表せないため、"
                        "ホットキーを止めました。")},
        {"a sequence of keys",
         {{combined(Qt::ControlModifier, Qt::Key_K), combined(Qt::ControlModifier, Qt::Key_W)}},
         QStringLiteral("デスクトップのショートカットの設定でホットキーが複数のキーを順に押す"
                        "組み合わせに変えられましたが、この組み合わせは Ctrl・Alt・Shift とキーの"
                        "欄では表せないため、ホットキーを止めました。")},
    };
    // One fake for all rows; each row's hotkey and controller are destroyed at the end of its
    // iteration, so the next row starts with no action held.
    ASSERT_TRUE(m_service->start());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto hotkey = makeHotkey();
        HotkeyController controller(hotkey.get());
        QSignalSpy failed(&controller, &HotkeyController::registrationFailed);
        ASSERT_TRUE(controller.setKeyText(QStringLiteral("W")));
        ASSERT_TRUE(controller.setModifiers(true, true, false));
        ASSERT_TRUE(controller.setEnabled(true));

        // The same id, so the fake treats it as a change made in the settings to the program's own
        // action.
        m_service->assignInSettings(vernoaActionId(), row.given);
        // The failure arrives asynchronously, after the signal is handled; its first argument is
        // the message.
        ASSERT_TRUE(failed.wait(kWaitMs));
        EXPECT_EQ(failed.at(0).at(0).toString(), row.told);
        // The switch goes off and the key is released, but the saved choice stays enabled, so the
        // next start tries again.
        EXPECT_FALSE(controller.state().checked);
        EXPECT_FALSE(hotkey->isRegistered());
        // The field keeps what it showed; the user's choice stays on for the next start.
        EXPECT_EQ(controller.state().keyText, QStringLiteral("W"));
        EXPECT_TRUE(controller.hotkeySettings().enabled);
        // Nothing of the program's is left in the service after each case.
        EXPECT_TRUE(vernoaActions().isEmpty());
    }
}

TEST_F(KGlobalAccelHotkeyTest, ReleasingFreesTheKeyAndRemovesTheAction)
{
    // Three ways of ending a registration, each of which must leave no action behind.
    ASSERT_TRUE(m_service->start());
    {
        auto hotkey = makeHotkey();
        ASSERT_TRUE(hotkey->registerHotkey(kVkW, kCtrlAlt).ok());
        QSignalSpy activated(hotkey.get(), &GlobalHotkey::activated);
        // An explicit release right after registering.
        hotkey->unregisterHotkey();
        EXPECT_FALSE(hotkey->isRegistered());
        EXPECT_TRUE(vernoaActions().isEmpty());
        // The last call the fake saw is the release itself.
        EXPECT_EQ(m_service->record().calls.last(), QStringLiteral("unregister"));
        // Nobody holds the key now; a press of it is nobody's.
        m_service->press(kCtrlAltW);
        // The press goes out with nobody holding the key; the round trip makes sure it would have
        // arrived, and the count stays zero.
        roundTrip();
        EXPECT_EQ(activated.count(), 0);
    }
    // The controller ending while the hotkey is on gives it back too.
    {
        auto hotkey = makeHotkey();
        {
            // The controller lives only in this inner block; its destructor must release the key
            // while the hotkey itself still exists.
            HotkeyController controller(hotkey.get());
            ASSERT_TRUE(controller.setKeyText(QStringLiteral("W")));
            ASSERT_TRUE(controller.setModifiers(true, true, false));
            ASSERT_TRUE(controller.setEnabled(true));
            EXPECT_EQ(vernoaActions().size(), 1);
        }
        EXPECT_TRUE(vernoaActions().isEmpty());
        EXPECT_FALSE(hotkey->isRegistered());
    }
    // And the mechanism ending while registered.
    {
        auto hotkey = makeHotkey();
        // The mechanism's destructor must release the key without an explicit call.
        ASSERT_TRUE(hotkey->registerHotkey(kVkW, kCtrlAlt).ok());
    }
    EXPECT_TRUE(vernoaActions().isEmpty());
    // Another program can take the key now.
    m_service->keepAction({QStringLiteral("other"),
                           QStringLiteral("grab"),
                           QStringLiteral("Other"),
                           QStringLiteral("Grab"),
                           {},
                           true,
                           false});
    // A direct call as another program would make, with flags 6 as in the program's own
    // registration.
    QDBusMessage set = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
        QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("setShortcut"));
    set << QStringList{QStringLiteral("other"), QStringLiteral("grab"), QStringLiteral("Other"),
                       QStringLiteral("Grab")}
        << QVariant::fromValue(QList<int>{kCtrlAltW}) << 6u;
    // The call goes out on the application's connection, standing in for a second client.
    const QDBusMessage reply = m_appBus->call(set);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The reply lists the key actually given; getting Ctrl+Alt+W back shows nothing still holds
    // it.
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().constFirst()), QList<int>{kCtrlAltW});
}

TEST_F(KGlobalAccelHotkeyTest, TheActionOfARunThatWasKilledIsTakenOverNotDuplicated)
{
    // Kept with another key, in use when that run was killed.
    const int ctrlAltX = combined(Qt::ControlModifier | Qt::AltModifier, Qt::Key_X);
    // An action under the program's own id already holds Ctrl+Alt+X when the fake starts, as a run
    // that never unregistered would leave it.
    m_service->keepAction({kComponent,
                           QStringLiteral("change-wallpaper"),
                           kFriendly,
                           QStringLiteral("壁紙を変更"),
                           {ctrlAltX},
                           false,
                           true});
    ASSERT_TRUE(m_service->start());
    auto hotkey = makeHotkey();
    QSignalSpy activated(hotkey.get(), &GlobalHotkey::activated);

    // Registering W must reuse that action, giving it the new key instead of adding a second
    // action.
    const HotkeyResult result = hotkey->registerHotkey(kVkW, kCtrlAlt);
    EXPECT_TRUE(result.ok()) << texts::hotkeyRefusal(result).toStdString();
    ASSERT_EQ(vernoaActions().size(), 1);
    // The field's key, not the one kept from the killed run.
    EXPECT_EQ(vernoaActions().constFirst().keys, QList<int>{kCtrlAltW});
    // Ctrl+Alt+X is pressed first and must not fire; only the W press counts, and the round trip
    // after the wait confirms no second activation.
    m_service->press(ctrlAltX);
    m_service->press(kCtrlAltW);
    ASSERT_TRUE(activated.wait(kWaitMs));
    roundTrip();
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(KGlobalAccelHotkeyTest, WhenTheServiceStartsAgainTheActionIsRegisteredAgain)
{
    ASSERT_TRUE(m_service->start());
    auto hotkey = makeHotkey();
    // The controller is on with Ctrl+Alt+W before the service goes away.
    HotkeyController controller(hotkey.get());
    QSignalSpy change(&controller, &HotkeyController::changeRequested);
    QSignalSpy failed(&controller, &HotkeyController::registrationFailed);
    ASSERT_TRUE(controller.setKeyText(QStringLiteral("W")));
    ASSERT_TRUE(controller.setModifiers(true, true, false));
    ASSERT_TRUE(controller.setEnabled(true));

    // It ends and starts again, knowing the action from its settings but no program for it,
    // or, while nobody listened for Vernoa, another program was given the key.
    auto restart = [&](bool keyTaken) {
        // Destroying the fake drops its service name from the bus; a new fake on the same
        // connection then stands for the restarted service.
        m_service.reset();
        m_service = std::make_unique<FakeKGlobalAccel>(*m_serviceBus);
        if (keyTaken)
            m_service->holdKey(QStringLiteral("other"), QStringLiteral("Other"),
                               QStringLiteral("grab"), QStringLiteral("Grab"), kCtrlAltW);
        else
            m_service->keepAction({kComponent,
                                   QStringLiteral("change-wallpaper"),
                                   kFriendly,
                                   QStringLiteral("壁紙を変更"),
                                   {kCtrlAltW},
                                   false,
                                   false});
        // Returns whether the new fake took the service name; each use below asserts it.
        return m_service->start();
    };
    ASSERT_TRUE(restart(false));
    // The mechanism notices the service coming back and registers again without the test calling
    // anything; the `setShortcut` call is the sign of that.
    ASSERT_TRUE(
        waitUntil([&] { return m_service->record().calls.contains(QStringLiteral("setShortcut")); },
                  kWaitMs));
    // Asked again for the same Ctrl+Alt+W as before the restart.
    EXPECT_EQ(m_service->record().askedKeys, QList<int>{kCtrlAltW});
    m_service->press(kCtrlAltW);
    // A press of the key after the restart reaches the controller, and no failure has been
    // reported.
    ASSERT_TRUE(waitUntil([&] { return change.count() == 1; }, kWaitMs));
    EXPECT_TRUE(controller.state().checked);
    EXPECT_EQ(failed.count(), 0);

    // Second restart: the other program got the key while nobody listened, so registering again is
    // refused.
    ASSERT_TRUE(restart(true));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, kWaitMs));
    // The message says the service restarted and the renewed registration failed, then names who
    // holds the key.
    EXPECT_EQ(failed.at(0).at(0).toString(),
              QStringLiteral("KDE のショートカット機能 (kglobalaccel) が起動し直したため、"
                             "ホットキーを登録し直そうとしましたが、できませんでした。"
                             "Ctrl+Alt+W は「Other」の「Grab」にすでに使われています。"
                             "別の組み合わせを選んでください。"));
    // Switched off, yet still enabled in the saved settings, and no action left behind.
    EXPECT_FALSE(controller.state().checked);
    EXPECT_TRUE(controller.hotkeySettings().enabled);
    EXPECT_TRUE(vernoaActions().isEmpty());
}

TEST_F(KGlobalAccelHotkeyTest, AServiceWithKeySequencesOnlyIsUsedTheSameWay)
{
    // The fake answers only the key-sequence methods, so registration must go through
    // `setShortcutKeys` and look up holders through `globalShortcutsByKey`.
    m_service->deprecatedMethods = false;
    m_service->holdKey(QStringLiteral("kwin"), QStringLiteral("KWin"),
                       QStringLiteral("Show Desktop"), QStringLiteral("デスクトップを表示"),
                       kCtrlF12);
    ASSERT_TRUE(m_service->start());
    auto hotkey = makeHotkey();

    // Ctrl+F12, held by kwin, is Taken on this path too, with the same message.
    const HotkeyResult taken = hotkey->registerHotkey(kVkF12, HotkeyModifier::Control);
    EXPECT_EQ(taken.code, HotkeyOutcome::Taken);
    EXPECT_EQ(texts::hotkeyRefusal(taken),
              QStringLiteral("Ctrl+F12 は「KWin」の「デスクトップを表示」にすでに"
                             "使われています。別の組み合わせを選んでください。"));
    EXPECT_TRUE(vernoaActions().isEmpty());

    const HotkeyResult result = hotkey->registerHotkey(kVkW, kCtrlAlt);
    EXPECT_TRUE(result.ok()) << texts::hotkeyRefusal(result).toStdString();
    // No call the fake rejected, so nothing on this path asked for a method it does not have.
    EXPECT_TRUE(m_service->record().badCalls.isEmpty())
        << m_service->record().badCalls.join(u' ').toStdString();
    EXPECT_TRUE(m_service->record().calls.contains(QStringLiteral("setShortcutKeys")));
    EXPECT_TRUE(m_service->record().calls.contains(QStringLiteral("globalShortcutsByKey")));
    // Key and flags asked match the other path: Ctrl+Alt+W and 6.
    EXPECT_EQ(m_service->record().askedKeys, QList<int>{kCtrlAltW});
    EXPECT_EQ(m_service->record().askedFlags, 6u);
    ASSERT_EQ(vernoaActions().size(), 1);
    EXPECT_EQ(vernoaActions().constFirst().keys, QList<int>{kCtrlAltW});
    QSignalSpy activated(hotkey.get(), &GlobalHotkey::activated);
    m_service->press(kCtrlAltW);
    ASSERT_TRUE(activated.wait(kWaitMs));
}

TEST_F(KGlobalAccelHotkeyTest, WithoutTheServiceRegisteringFailsAndSaysSo)
{
    // The fake is not started: nobody owns org.kde.kglobalaccel.
    auto hotkey = makeHotkey();
    // With nobody owning the service name the call gets no answer, and the outcome is Failed.
    const HotkeyResult result = hotkey->registerHotkey(kVkW, kCtrlAlt);
    EXPECT_EQ(result.code, HotkeyOutcome::Failed);
    // Only the start of the message is fixed; the test does not pin down what follows it.
    EXPECT_TRUE(texts::hotkeyRefusal(result).startsWith(
        QStringLiteral("KDE のショートカット機能 (kglobalaccel) が Ctrl+Alt+W の登録に答えません"
                       "でした")))
        << texts::hotkeyRefusal(result).toStdString();
    EXPECT_FALSE(hotkey->isRegistered());
}

TEST_F(KGlobalAccelHotkeyTest, KeysKdeCannotHaveAreRefusedBeforeAsking)
{
    // Started so that any call would be recorded; every row must be refused before one is made.
    ASSERT_TRUE(m_service->start());
    auto hotkey = makeHotkey();
    const struct
    {
        int vk;
        HotkeyModifiers modifiers;
        QString told;
    } rows[] = {
        {'1', HotkeyModifier::Control | HotkeyModifier::Shift,
         QStringLiteral("KDE のショートカットでは、Ctrl+Shift+1 はキーボードの配置によって別の"
                        "記号のキーとして扱われるため、ホットキーにできません。Shift を外すか、"
                        "別のキーを選んでください。")},
        {17, HotkeyModifier::Alt,
         QStringLiteral("Alt+Ctrl のキーは KDE のショートカットにできないため、ホットキーに"
                        "できません。別のキーを選んでください。")},
        {93, HotkeyModifier::Control,
         QStringLiteral("Ctrl+] のキーは KDE のショートカットにできないため、ホットキーに"
                        "できません。別のキーを選んでください。")},
    };
    for (const auto& row : rows) {
        // Each row is refused as NoSuchKey, with its own explanation of why the key cannot be
        // used.
        const HotkeyResult result = hotkey->registerHotkey(row.vk, row.modifiers);
        EXPECT_EQ(result.code, HotkeyOutcome::NoSuchKey);
        EXPECT_EQ(texts::hotkeyRefusal(result), row.told);
    }
    // The fake recorded no call at all, so all three refusals came from the mechanism itself.
    EXPECT_TRUE(m_service->record().calls.isEmpty());
    // Ctrl+Alt+F1 … F12 switch virtual terminals, under KDE too.
    EXPECT_EQ(hotkey->registerHotkey(kVkF12, kCtrlAlt).code, HotkeyOutcome::Reserved);
}

TEST_F(KGlobalAccelHotkeyTest, TheFactoryChoosesItOnPlasmaAndNamesTheProgram)
{
    // The factory needs a running service to pick the KDE mechanism.
    ASSERT_TRUE(m_service->start());
    // A session with a session bus, kglobalaccel and an X11 connection, as on Plasma under X11.
    HotkeySession session;
    session.sessionBus = true;
    session.kdeGlobalAccel = true;
    session.x11Connection = true;
    // The factory is given the application's connection and the component name; the registered
    // action's unique name must come out as `change-wallpaper`.
    const auto hotkey = createGlobalHotkey(session, m_appBus.get(), kComponent);
    ASSERT_TRUE(hotkey);
    // The backend name is how callers tell which mechanism the factory chose.
    EXPECT_EQ(hotkey->backendName(), QStringLiteral("KDE"));
    ASSERT_TRUE(hotkey->registerHotkey(kVkW, kCtrlAlt).ok());
    ASSERT_EQ(vernoaActions().size(), 1);
    EXPECT_EQ(vernoaActions().constFirst().name, QStringLiteral("change-wallpaper"));
}

// The real kglobalaccel5 on Xvfb, with a private bus and a home of its own: it answers as the
// fake does, and its key grab delivers a press made through XTEST.
class KGlobalAccelReal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The real daemon is needed; without it the whole suite of real tests is skipped.
        m_program = findTool(QStringLiteral("kglobalaccel5"));
        if (m_program.isEmpty())
            GTEST_SKIP() << "kglobalaccel5 is not installed (package libkf5globalaccel-bin)";
        // Xvfb gives the daemon an X display, dbus-daemon its bus, xdotool the key press; each is
        // required.
        for (const char* tool : {"Xvfb", "dbus-daemon", "xdotool"}) {
            if (findTool(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        // The X server starts first; its client environment carries the display the daemon and
        // xdotool use.
        ASSERT_TRUE(m_xvfb.start()) << m_xvfb.error().toStdString();
        ASSERT_TRUE(m_home.isValid());
        m_env = m_xvfb.clientEnvironment();
        // Each variable points into the temporary home, so the daemon keeps its configuration and
        // caches there and nothing from the user's own home is read or changed.
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = m_home.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QDir().mkpath(folder));
            m_env.insert(QString::fromLatin1(name), folder);
        }
        // The runtime directory gets owner-only permissions, as the XDG base directory
        // specification requires of it.
        QFile::setPermissions(m_env.value(QStringLiteral("XDG_RUNTIME_DIR")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        ASSERT_TRUE(m_bus.start()) << m_bus.error().toStdString();
        // The daemon is told the private bus address, so it registers there instead of on the
        // session's own bus.
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        // The application's connection, used both for the mechanism and for the test's direct
        // calls.
        m_appBus = std::make_unique<QDBusConnection>(m_bus.connect(QStringLiteral("vernoa-app")));
        // The daemon runs with the prepared environment and no arguments.
        ASSERT_TRUE(m_daemon.start(m_program, {}, m_env));
        // It is ready once its service name is on the bus; waiting for the name avoids calling
        // before it answers. On a timeout the daemon's error output is printed.
        ASSERT_TRUE(waitUntil([&] {
            return m_appBus->interface()
                ->isServiceRegistered(QStringLiteral("org.kde.kglobalaccel"))
                .value();
        })) << m_daemon.errorOutput().toStdString();
    }

    // A synchronous call to the daemon; the reply is returned as is, errors included, for callers
    // to check.
    QDBusMessage call(const QString& method, const QList<QVariant>& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
            QStringLiteral("org.kde.KGlobalAccel"), method);
        message.setArguments(arguments);
        return m_appBus->call(message);
    }

    // Another program's action, set as KDE programs set theirs; the keys it was given.
    QList<int> takeAsOther(int key)
    {
        // A made-up component for another program.
        const QStringList id{QStringLiteral("other"), QStringLiteral("grab"),
                             QStringLiteral("Other"), QStringLiteral("Grab")};
        // Registers the action first, then asks for the key with flags 6; an error reply yields an
        // empty list, which never matches a requested key.
        call(QStringLiteral("doRegister"), {id});
        const QDBusMessage reply =
            call(QStringLiteral("setShortcut"), {id, QVariant::fromValue(QList<int>{key}), 6u});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return qdbus_cast<QList<int>>(reply.arguments().constFirst());
    }

    // Vernoa's actions as kglobalaccel lists them.
    int vernoaActionCount()
    {
        // The reply is an array of string lists, one per action of the component; only the count
        // is kept.
        const QDBusMessage reply =
            call(QStringLiteral("allActionsForComponent"), {vernoaActionId()});
        // -1 on an error reply, so a failed call is never mistaken for zero actions.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return -1;
        const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
        int count = 0;
        arg.beginArray();
        while (!arg.atEnd()) {
            QStringList id;
            arg >> id;
            ++count;
        }
        arg.endArray();
        return count;
    }

    QList<int> vernoaKeys()
    {
        const QDBusMessage reply = call(QStringLiteral("shortcut"), {vernoaActionId()});
        // {-1} on an error reply, a list no real key list equals.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {-1};
        return qdbus_cast<QList<int>>(reply.arguments().constFirst());
    }

    QString m_program;
    XvfbServer m_xvfb;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    PrivateBus m_bus;
    std::unique_ptr<QDBusConnection> m_appBus;
    LineProcess m_daemon;
};

TEST_F(KGlobalAccelReal, RegistersPressesReleasesAndTellsWhoHoldsAKey)
{
    // The other program must get Ctrl+F12, or the Taken check below would prove nothing.
    ASSERT_EQ(takeAsOther(kCtrlF12), QList<int>{kCtrlF12});
    KGlobalAccelHotkey hotkey(*m_appBus, kComponent, kFriendly);

    const HotkeyResult taken = hotkey.registerHotkey(kVkF12, HotkeyModifier::Control);
    EXPECT_EQ(taken.code, HotkeyOutcome::Taken);
    EXPECT_EQ(texts::hotkeyRefusal(taken),
              QStringLiteral("Ctrl+F12 は「Other」の「Grab」にすでに使われています。"
                             "別の組み合わせを選んでください。"));
    // The refused attempt leaves no action for the program.
    EXPECT_EQ(vernoaActionCount(), 0);

    const HotkeyResult result = hotkey.registerHotkey(kVkW, kCtrlAlt);
    ASSERT_TRUE(result.ok()) << texts::hotkeyRefusal(result).toStdString();
    EXPECT_EQ(vernoaActionCount(), 1);
    QSignalSpy activated(&hotkey, &GlobalHotkey::activated);
    // The press goes through X, not the bus: the daemon's own key grab must turn it into the
    // activation.
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("key"), QStringLiteral("ctrl+alt+w")}, m_env)
                    .ok());
    // The tool's run turns the event loop: the press may be in already.
    ASSERT_TRUE(waitUntil([&] { return activated.count() == 1; }, kWaitMs));

    // A key given in System Settings (which calls setForeignShortcut) reaches the field.
    QSignalSpy changed(&hotkey, &GlobalHotkey::combinationChanged);
    const int ctrlShiftF5 = combined(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F5);
    // A foreign change to the program's action, which the daemon announces to the action's owner.
    call(QStringLiteral("setForeignShortcut"),
         {vernoaActionId(), QVariant::fromValue(QList<int>{ctrlShiftF5})});
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }, kWaitMs));
    // The new combination arrives as the field's code and modifiers; 116 is the code the test
    // expects for the F5 given here, with Ctrl+Shift.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 116);
    EXPECT_EQ(changed.at(0).at(1).value<HotkeyModifiers>(),
              HotkeyModifier::Control | HotkeyModifier::Shift);

    // After release the daemon lists no action for the program.
    hotkey.unregisterHotkey();
    EXPECT_EQ(vernoaActionCount(), 0);
    // Free for another program now.
    EXPECT_EQ(takeAsOther(ctrlShiftF5), QList<int>{ctrlShiftF5});
}

TEST_F(KGlobalAccelReal, TheActionOfARunThatWasKilledIsTakenOver)
{
    // What a run leaves that was killed while its hotkey was Ctrl+Alt+X.
    call(QStringLiteral("doRegister"), {vernoaActionId()});
    // A leftover with another key under the program's own id, as a killed run would leave it.
    call(QStringLiteral("setShortcut"), {vernoaActionId(),
                                         QVariant::fromValue(QList<int>{combined(
                                             Qt::ControlModifier | Qt::AltModifier, Qt::Key_X)}),
                                         6u});
    ASSERT_EQ(vernoaActionCount(), 1);

    KGlobalAccelHotkey hotkey(*m_appBus, kComponent, kFriendly);
    const HotkeyResult result = hotkey.registerHotkey(kVkW, kCtrlAlt);
    ASSERT_TRUE(result.ok()) << texts::hotkeyRefusal(result).toStdString();
    // Still one action after registering, and it now holds Ctrl+Alt+W.
    EXPECT_EQ(vernoaActionCount(), 1);
    EXPECT_EQ(vernoaKeys(), QList<int>{kCtrlAltW});
}

// The combination as kglobalaccel knows it, and back.
TEST(KGlobalAccelKeys, TheFieldsCombinationAsAQtKeyCode)
{
    // Empty flags, for rows without modifiers.
    const HotkeyModifiers none;
    const struct
    {
        int vk;
        HotkeyModifiers modifiers;
        // The Qt key expected for each row, or nullopt where the row must be refused.
        std::optional<int> key;
    } rows[] = {
        {'W', kCtrlAlt, kCtrlAltW},
        {kVkF12, HotkeyModifier::Control, kCtrlF12},
        {'W', HotkeyModifier::Control | HotkeyModifier::Shift,
         combined(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_W)},
        {'1', HotkeyModifier::Control, combined(Qt::ControlModifier, Qt::Key_1)},
        {107, HotkeyModifier::Control,
         combined(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)},
        {108, none, combined(Qt::KeypadModifier, Qt::Key_Enter)},
        {9, HotkeyModifier::Control | HotkeyModifier::Shift,
         combined(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab)},
        {9, HotkeyModifier::Control, combined(Qt::ControlModifier, Qt::Key_Tab)},
        {186, HotkeyModifier::Control, combined(Qt::ControlModifier, Qt::Key_Semicolon)},
        {44, none, int(Qt::Key_Print)},
        // Shifted symbols depend on the layout; modifiers alone are no shortcut.
        {'1', HotkeyModifier::Control | HotkeyModifier::Shift, std::nullopt},
        {186, HotkeyModifier::Shift, std::nullopt},
        {16, HotkeyModifier::Control, std::nullopt},
        {93, none, std::nullopt},
    };
    // Each failure prints the code and the modifier bits, since rows share no name.
    for (const auto& row : rows)
        EXPECT_EQ(KGlobalAccelHotkey::shortcutKey(row.vk, row.modifiers), row.key)
            << "code " << row.vk << " modifiers " << row.modifiers.toInt();
}

TEST(KGlobalAccelKeys, EveryCombinationLeadsBackToItself)
{
    int reached = 0;
    // Every code from 0 to 255 with every set of the three modifier flags, 8 sets in all.
    for (int vk = 0; vk <= 255; ++vk) {
        for (unsigned m = 0; m < 8; ++m) {
            const HotkeyModifiers mods = HotkeyModifiers::fromInt(m);
            const auto key = KGlobalAccelHotkey::shortcutKey(vk, mods);
            // Combinations without a Qt key are skipped; only those that convert must convert
            // back.
            if (!key)
                continue;
            ++reached;
            // Converting back must give the same code and the same modifiers, so no two
            // combinations share a Qt key.
            const auto back = KGlobalAccelHotkey::combinationOfShortcutKey(*key);
            ASSERT_TRUE(back.has_value()) << "code " << vk << " modifiers " << m;
            EXPECT_EQ(back->virtualKey, vk);
            EXPECT_EQ(back->modifiers, mods);
        }
    }
    // More than 720 of the 2048 pairs must convert; this guards against a mapping that drops most
    // keys while still passing the round trip.
    EXPECT_GT(reached, 8 * 90);
}

TEST(KGlobalAccelKeys, KeysTheWindowCannotShowHaveNoCombination)
{
    // Keys with no field form: zero, a Meta key, shifted symbols, a key outside the field's codes,
    // and a bare modifier key.
    for (int key :
         {0, combined(Qt::MetaModifier, Qt::Key_W), combined(Qt::ControlModifier, Qt::Key_Exclam),
          combined(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1), int(Qt::Key_VolumeUp),
          combined(Qt::ControlModifier, Qt::Key_Colon),
          combined(Qt::ControlModifier, Qt::Key_Shift)})
        EXPECT_FALSE(KGlobalAccelHotkey::combinationOfShortcutKey(key).has_value())
            << std::hex << key;
    // Backtab names Shift+Tab, as KDE keeps it.
    const auto backtab = KGlobalAccelHotkey::combinationOfShortcutKey(
        combined(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Backtab));
    ASSERT_TRUE(backtab.has_value());
    EXPECT_EQ(backtab->virtualKey, 9);
    EXPECT_EQ(backtab->modifiers, HotkeyModifier::Alt | HotkeyModifier::Shift);
}

} // namespace
