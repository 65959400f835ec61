// The hotkey through the desktop portal, against a fake GlobalShortcuts portal on a private
// session bus: the code under test and the fake talk over a real dbus-daemon.
#include "hotkey/FakeShortcutsPortal.h"
#include "hotkey/HotkeyPrinters.h"

#include "desktop/hotkey/HotkeyController.h"
#include "platform/hotkey/GlobalHotkeyFactory.h"
#include "platform/hotkey/PortalGlobalHotkey.h"
#include "support/LiveTools.h"
#include "texts/HotkeyTexts.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

// The app id the fake portal must receive in Register; tests compare record().registeredAppId
// against it.
const QString kAppId = QStringLiteral("io.github.vernoa.Vernoa");
constexpr int kWaitMs = 10000; // safety net for a lost answer, never a measure

class PortalHotkey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A machine without dbus-daemon skips the test instead of failing it.
        if (findTool(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed (package dbus)";
        ASSERT_TRUE(m_daemon.start()) << m_daemon.error().toStdString();
        // Qt D-Bus connection names are process-wide, so a counter gives each test fresh names;
        // reusing a name would hand back the earlier connection.
        static int n = 0;
        m_portalName = QStringLiteral("fake-portal-%1").arg(++n);
        m_appName = QStringLiteral("vernoa-app-%1").arg(n);
        // The fake portal and the code under test use separate connections to the same daemon, so
        // every call crosses the real bus.
        m_portalBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_daemon.address(), m_portalName));
        m_appBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_daemon.address(), m_appName));
        ASSERT_TRUE(m_portalBus->isConnected());
        ASSERT_TRUE(m_appBus->isConnected());
        // The fake is built here but serves only after a test calls start(), which lets each test
        // set options such as alreadyBound first.
        m_portal = std::make_unique<FakeShortcutsPortal>(*m_portalBus);
    }

    void TearDown() override
    {
        // The portal is destroyed first because it was built on m_portalBus; the named connections
        // are then dropped so that nothing carries over to the next test.
        m_portal.reset();
        m_portalBus.reset();
        m_appBus.reset();
        QDBusConnection::disconnectFromBus(m_portalName);
        QDBusConnection::disconnectFromBus(m_appName);
    }

    // Registers Ctrl+F12 and waits for the desktop's answer.
    HotkeyResult registerAndWait(PortalGlobalHotkey& hotkey)
    {
        // The spy exists before registerHotkey so that no answer is missed.
        QSignalSpy changed(&hotkey, &GlobalHotkey::registrationChanged);
        const HotkeyResult first = hotkey.registerHotkey(123, HotkeyModifier::Control);
        // The portal answers asynchronously, so the immediate result must be Pending.
        EXPECT_EQ(first.code, HotkeyOutcome::Pending);
        // When no answer comes within the safety timeout, a Failed result with the reason "no
        // answer" is returned, so the caller's checks fail with a readable cause.
        if (!changed.wait(kWaitMs))
            return HotkeyResult::refused(HotkeyOutcome::Failed, QStringLiteral("no answer"),
                                         HotkeyReason::None);
        // Exactly one registrationChanged is expected per registration.
        EXPECT_EQ(changed.count(), 1);
        return changed.takeFirst().at(0).value<HotkeyResult>();
    }

    PrivateBus m_daemon;
    QString m_portalName, m_appName;
    std::unique_ptr<QDBusConnection> m_portalBus, m_appBus;
    std::unique_ptr<FakeShortcutsPortal> m_portal;
};

TEST_F(PortalHotkey, BindsCtrlF12AndReportsItsPresses)
{
    ASSERT_TRUE(m_portal->start());
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    ASSERT_TRUE(hotkey.isSupported());

    const HotkeyResult result = registerAndWait(hotkey);
    EXPECT_TRUE(result.ok()) << texts::hotkeyRefusal(result).toStdString();
    EXPECT_TRUE(hotkey.isRegistered());
    EXPECT_TRUE(m_portal->record().badCalls.isEmpty())
        << m_portal->record().badCalls.join(u' ').toStdString();
    // The protocol in order: Register with the app id, CreateSession, ListShortcuts to see what is
    // already bound, then BindShortcuts because nothing was.
    EXPECT_EQ(m_portal->record().calls,
              QStringList({QStringLiteral("Register"), QStringLiteral("CreateSession"),
                           QStringLiteral("ListShortcuts"), QStringLiteral("BindShortcuts")}));
    EXPECT_EQ(m_portal->record().registeredAppId, kAppId);
    ASSERT_EQ(m_portal->record().boundShortcuts.size(), 1);
    const auto shortcut = m_portal->record().boundShortcuts.first();
    EXPECT_EQ(shortcut.first, PortalGlobalHotkey::shortcutId());
    EXPECT_EQ(shortcut.second.value(QStringLiteral("description")).toString(),
              QStringLiteral("壁紙を変更"));
    // The preferred trigger uses the portal's upper-case format, while triggerDescription below
    // gives the readable "Ctrl+F12".
    EXPECT_EQ(shortcut.second.value(QStringLiteral("preferred_trigger")).toString(),
              QStringLiteral("CTRL+F12"));
    // An empty parent window means the bind request names no window.
    EXPECT_EQ(m_portal->record().bindParentWindow, QString());
    EXPECT_EQ(hotkey.triggerDescription(), QStringLiteral("Ctrl+F12"));

    QSignalSpy activated(&hotkey, &GlobalHotkey::activated);
    // Another session's press and another shortcut of ours are not the hotkey; signals arrive
    // in the order sent, so the last one proves the first two were seen and passed over.
    m_portal->emitActivated(m_portal->record().sessionHandle + QStringLiteral("x"),
                            PortalGlobalHotkey::shortcutId());
    m_portal->emitActivated(m_portal->record().sessionHandle, QStringLiteral("something-else"));
    m_portal->emitActivated(m_portal->record().sessionHandle, PortalGlobalHotkey::shortcutId());
    ASSERT_TRUE(activated.wait(kWaitMs));
    // qWait(0) dispatches anything still queued, so a wrongly accepted earlier signal would show
    // up as a count above 1.
    QTest::qWait(0);
    EXPECT_EQ(activated.count(), 1);

    m_portal->emitActivated(m_portal->record().sessionHandle, PortalGlobalHotkey::shortcutId());
    ASSERT_TRUE(activated.wait(kWaitMs));
    EXPECT_EQ(activated.count(), 2);

    // Unregistering closes the session, and later presses are not ours.
    const QString session = m_portal->record().sessionHandle;
    hotkey.unregisterHotkey();
    EXPECT_FALSE(hotkey.isRegistered());
    // Unregistering is asynchronous on the portal side, so the test polls until the fake records
    // CloseSession for that handle.
    ASSERT_TRUE(test::waitUntil([&] { return m_portal->record().closedSessions.contains(session); },
                                kWaitMs));
    m_portal->emitActivated(session, PortalGlobalHotkey::shortcutId());
    // A round trip to the portal's side: any signal sent before it has been delivered.
    QSignalSpy later(&hotkey, &GlobalHotkey::activated);
    // The synchronous Get blocks until the portal replies, and that reply follows the Activated
    // signal sent before it; after qWait(0), that signal has been handled.
    m_appBus->call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                  QStringLiteral("/org/freedesktop/portal/desktop"),
                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Get"))
                   << QStringLiteral("org.freedesktop.portal.GlobalShortcuts")
                   << QStringLiteral("version"));
    QTest::qWait(0);
    // Zero proves that the press on the closed session was ignored, not merely undelivered.
    EXPECT_EQ(later.count(), 0);
}

TEST_F(PortalHotkey, AShortcutBoundInAnEarlierRunIsNotBoundAgain)
{
    // The fake lists this shortcut from ListShortcuts as already bound, as after an earlier run.
    m_portal->alreadyBound = {
        {PortalGlobalHotkey::shortcutId(),
         {{QStringLiteral("description"), QStringLiteral("壁紙を変更")},
          {QStringLiteral("trigger_description"), QStringLiteral("Meta+W")}}}};
    ASSERT_TRUE(m_portal->start());
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);

    QSignalSpy moved(&hotkey, &GlobalHotkey::combinationChanged);
    EXPECT_TRUE(registerAndWait(hotkey).ok());
    // An already bound shortcut is taken as it is, with no BindShortcuts call.
    EXPECT_FALSE(m_portal->record().calls.contains(QStringLiteral("BindShortcuts")));
    // The shown description comes from the desktop's trigger_description, not from the requested
    // Ctrl+F12.
    EXPECT_EQ(hotkey.triggerDescription(), QStringLiteral("Meta+W"));
    // Meta has no box in the window: the field keeps what it asked for.
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(PortalHotkey, TheKeyBoundInAnEarlierRunReachesTheField)
{
    m_portal->alreadyBound = {
        {PortalGlobalHotkey::shortcutId(),
         {{QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Alt+W")}}}};
    ASSERT_TRUE(m_portal->start());
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    QSignalSpy moved(&hotkey, &GlobalHotkey::combinationChanged);

    EXPECT_TRUE(registerAndWait(hotkey).ok()); // Ctrl+F12 asked for
    ASSERT_EQ(moved.count(), 1);
    // Ctrl+Alt+W is parsed back to code 0x57 with Control and Alt, and combinationChanged moves
    // the field to it.
    EXPECT_EQ(moved[0][0].toInt(), 0x57);
    EXPECT_EQ(moved[0][1].value<HotkeyModifiers>(), HotkeyModifier::Control | HotkeyModifier::Alt);
}

TEST_F(PortalHotkey, TheKeyBoundInAnEarlierRunAsTheFieldHoldsItMovesNothing)
{
    m_portal->alreadyBound = {
        {PortalGlobalHotkey::shortcutId(),
         {{QStringLiteral("trigger_description"), QStringLiteral("Ctrl+F12")}}}};
    ASSERT_TRUE(m_portal->start());
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    QSignalSpy moved(&hotkey, &GlobalHotkey::combinationChanged);

    EXPECT_TRUE(registerAndWait(hotkey).ok());
    // A bound key equal to the requested Ctrl+F12 emits no combinationChanged.
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(PortalHotkey, EverySessionHasTheSameName)
{
    // Plasma 5.27 files the user's key under the session's name: the key assigned in one run
    // must reach the next one.
    ASSERT_TRUE(m_portal->start());
    QStringList handles;
    // Each iteration builds and destroys its own hotkey on the same bus, like two runs of the
    // program.
    for (int run = 0; run < 2; ++run) {
        PortalGlobalHotkey hotkey(*m_appBus, kAppId);
        EXPECT_TRUE(registerAndWait(hotkey).ok());
        handles << m_portal->record().sessionHandle;
    }
    for (const QString& handle : std::as_const(handles))
        EXPECT_TRUE(handle.endsWith(QLatin1Char('/') + PortalGlobalHotkey::sessionToken()))
            << handle.toStdString();
    // Equal handles show that the session token is fixed instead of made anew for each run.
    EXPECT_EQ(handles[0], handles[1]);
}

// A desktop that accepts the shortcut but binds no key to it, as Plasma 5.27 does: the user
// assigns one in the desktop's settings, while the session stays open.
class PortalLeavesTheKeyToTheUser : public PortalHotkey
{
protected:
    void SetUp() override
    {
        PortalHotkey::SetUp();
        // The base may have skipped or failed fatally and left m_portal null, so nothing more is
        // done then.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With assignTrigger off, the fake accepts the shortcut but assigns it no trigger; every
        // test of this fixture starts with the portal already serving.
        m_portal->assignTrigger = false;
        ASSERT_TRUE(m_portal->start());
    }

    // A round trip to the portal's side: every signal it sent before has been delivered.
    void roundTrip()
    {
        // The reply to this blocking call comes after every signal the portal sent earlier, and
        // qWait(0) then dispatches those signals.
        m_appBus->call(QDBusMessage::createMethodCall(
                           QStringLiteral("org.freedesktop.portal.Desktop"),
                           QStringLiteral("/org/freedesktop/portal/desktop"),
                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
                       << QStringLiteral("org.freedesktop.portal.GlobalShortcuts")
                       << QStringLiteral("version"));
        QTest::qWait(0);
    }

    // Builds the shortcut list of a ShortcutsChanged signal for our id; an empty trigger means
    // that no key is assigned yet.
    FakeShortcutsPortal::Shortcuts ours(const QString& trigger) const
    {
        return {{PortalGlobalHotkey::shortcutId(),
                 {{QStringLiteral("description"), QStringLiteral("壁紙を変更")},
                  {QStringLiteral("trigger_description"), trigger}}}};
    }
};

TEST_F(PortalLeavesTheKeyToTheUser, SaysWhereToAssignItAndKeepsTheSession)
{
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    QSignalSpy changed(&hotkey, &GlobalHotkey::registrationChanged);

    const HotkeyResult result = registerAndWait(hotkey);
    // AwaitingUser counts as accepted but not ok: the shortcut exists, yet no key triggers it.
    EXPECT_EQ(result.code, HotkeyOutcome::AwaitingUser);
    EXPECT_TRUE(result.accepted());
    EXPECT_FALSE(result.ok());
    // The combination proposed, and where: the desktop's keyboard-shortcut settings, under
    // the program's name.
    for (const char* part : {"Ctrl+F12", "キーボードショートカット", "ヴェルノア", "壁紙を変更"})
        EXPECT_TRUE(texts::hotkeyNotice(result).contains(QString::fromUtf8(part)))
            << part << " in " << texts::hotkeyNotice(result).toStdString();
    EXPECT_TRUE(hotkey.isRegistered());
    roundTrip();
    // After the round trip no CloseSession has arrived, so waiting for the user keeps the session
    // open.
    EXPECT_TRUE(m_portal->record().closedSessions.isEmpty());
    EXPECT_EQ(changed.count(), 1); // told once
}

TEST_F(PortalLeavesTheKeyToTheUser, AKeyTheDesktopReportsLaterIsRegisteredAndShown)
{
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    ASSERT_EQ(registerAndWait(hotkey).code, HotkeyOutcome::AwaitingUser);
    const QString session = m_portal->record().sessionHandle;
    QSignalSpy changed(&hotkey, &GlobalHotkey::registrationChanged);
    QSignalSpy moved(&hotkey, &GlobalHotkey::combinationChanged);
    QSignalSpy activated(&hotkey, &GlobalHotkey::activated);

    // Another session's change, and ours still without a key, change nothing; signals arrive
    // in the order sent, so the last one proves the first two were seen and passed over.
    m_portal->emitShortcutsChanged(session + QStringLiteral("x"), ours(QStringLiteral("Ctrl+F9")));
    m_portal->emitShortcutsChanged(session, ours(QString()));
    m_portal->emitShortcutsChanged(session, ours(QStringLiteral("Ctrl+Alt+W")));
    ASSERT_TRUE(changed.wait(kWaitMs));
    // qWait(0) lets any further registrationChanged arrive; a count of one shows the first two
    // signals were ignored.
    QTest::qWait(0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<HotkeyResult>().code, HotkeyOutcome::Registered);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0x57);
    EXPECT_EQ(moved[0][1].value<HotkeyModifiers>(), HotkeyModifier::Control | HotkeyModifier::Alt);
    EXPECT_EQ(hotkey.triggerDescription(), QStringLiteral("Ctrl+Alt+W"));

    m_portal->emitActivated(session, PortalGlobalHotkey::shortcutId());
    ASSERT_TRUE(activated.wait(kWaitMs));

    // Changed again while registered: the field follows, nothing is registered anew.
    m_portal->emitShortcutsChanged(session, ours(QStringLiteral("SHIFT+F5")));
    ASSERT_TRUE(moved.wait(kWaitMs));
    // SHIFT+F5, in the portal's upper-case form, parses to code 116 with Shift only.
    EXPECT_EQ(moved[1][0].toInt(), 116);
    EXPECT_EQ(moved[1][1].value<HotkeyModifiers>(), HotkeyModifiers(HotkeyModifier::Shift));
    // Still one registrationChanged and one BindShortcuts: a later key change only moves the
    // field.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_portal->record().calls.count(QStringLiteral("BindShortcuts")), 1);

    hotkey.unregisterHotkey();
    ASSERT_TRUE(test::waitUntil([&] { return m_portal->record().closedSessions.contains(session); },
                                kWaitMs));
}

TEST_F(PortalLeavesTheKeyToTheUser, AFirstPressSaysTheKeyIsThere)
{
    // Plasma 5.27 never reports the key the user assigned; it delivers its presses.
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    ASSERT_EQ(registerAndWait(hotkey).code, HotkeyOutcome::AwaitingUser);
    QSignalSpy changed(&hotkey, &GlobalHotkey::registrationChanged);
    QSignalSpy moved(&hotkey, &GlobalHotkey::combinationChanged);
    QSignalSpy activated(&hotkey, &GlobalHotkey::activated);

    m_portal->emitActivated(m_portal->record().sessionHandle, PortalGlobalHotkey::shortcutId());
    ASSERT_TRUE(activated.wait(kWaitMs));
    // The first press is taken as proof that a key exists and yields one registrationChanged
    // reporting success.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed[0][0].value<HotkeyResult>().ok());
    EXPECT_EQ(moved.count(), 0); // the key is not known: the field stays
}

TEST_F(PortalLeavesTheKeyToTheUser, TheBoxStaysOnUntilTheKeyComesAndThenChangesTheWallpaper)
{
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    // The controller drives the hotkey as the settings box would, and its signals are spied on
    // instead of the hotkey's.
    HotkeyController controller(&hotkey);
    QSignalSpy notices(&controller, &HotkeyController::registrationNotice);
    QSignalSpy failures(&controller, &HotkeyController::registrationFailed);
    QSignalSpy changes(&controller, &HotkeyController::changeRequested);

    // setEnabled returns true while the portal's answer is still pending.
    EXPECT_TRUE(controller.setEnabled(true));
    ASSERT_TRUE(notices.wait(kWaitMs));
    EXPECT_TRUE(notices[0][0].toString().contains(QStringLiteral("Ctrl+F12")));
    EXPECT_EQ(failures.count(), 0);
    EXPECT_TRUE(controller.state().checked);
    EXPECT_TRUE(controller.state().pending);
    // While the desktop waits for a key the box is ticked but the field is locked, with no error
    // text.
    EXPECT_FALSE(controller.state().editable);
    EXPECT_TRUE(controller.state().lastError.isEmpty());
    EXPECT_TRUE(controller.hotkeySettings().enabled);

    const QString session = m_portal->record().sessionHandle;
    m_portal->emitShortcutsChanged(session, ours(QStringLiteral("Ctrl+Alt+W")));
    // Pending clears only once the desktop reports a key.
    ASSERT_TRUE(test::waitUntil([&] { return !controller.state().pending; }, kWaitMs));
    // The reported Ctrl+Alt+W fills the field as key "W" with Ctrl and Alt ticked.
    EXPECT_EQ(controller.state().keyText, QStringLiteral("W"));
    EXPECT_TRUE(controller.state().ctrl);
    EXPECT_TRUE(controller.state().alt);
    EXPECT_FALSE(controller.state().shift);
    EXPECT_TRUE(controller.state().checked);

    m_portal->emitActivated(session, PortalGlobalHotkey::shortcutId());
    ASSERT_TRUE(changes.wait(kWaitMs));
    // The reported key and the press bring no second notice and no failure.
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(failures.count(), 0);

    // Turning off gives the shortcut back.
    EXPECT_FALSE(controller.setEnabled(false));
    ASSERT_TRUE(test::waitUntil([&] { return m_portal->record().closedSessions.contains(session); },
                                kWaitMs));
}

struct TriggerCase
{
    const char* trigger;
    int virtualKey; // 0: Vernoa cannot name it
    HotkeyModifiers modifiers;
};

// Prints a parameter as its quoted trigger so that failures show the text under test.
void PrintTo(const TriggerCase& c, std::ostream* os)
{
    *os << '"' << c.trigger << '"';
}

class TriggerDescription : public ::testing::TestWithParam<TriggerCase>
{
};

TEST_P(TriggerDescription, NamesTheCombination)
{
    const TriggerCase& c = GetParam();
    const auto combination = PortalGlobalHotkey::combinationOfTrigger(QString::fromUtf8(c.trigger));
    if (c.virtualKey == 0) {
        // gtest builds the message after << only when the expectation fails, that is when the
        // optional holds a value, so the dereference is reached only then.
        EXPECT_FALSE(combination.has_value()) << combination->virtualKey;
        return;
    }
    ASSERT_TRUE(combination.has_value());
    EXPECT_EQ(combination->virtualKey, c.virtualKey);
    EXPECT_EQ(combination->modifiers, c.modifiers);
}

using M = HotkeyModifier;
// Rows cover KDE's readable form, the portal's upper-case form and GTK's angle-bracket
// accelerators, with surrounding spaces trimmed; Meta or LOGO, key sequences, unknown keys, a
// dangling "+", an empty string and non-key text give no combination.
INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggerDescription,
    ::testing::Values(
        // As KDE writes them.
        TriggerCase{"Ctrl+Alt+W", 0x57, M::Control | M::Alt},
        TriggerCase{"Ctrl+F12", 123, M::Control}, TriggerCase{"F5", 116, M::None},
        TriggerCase{"Shift+PgUp", 33, M::Shift},
        TriggerCase{"Ctrl+Shift+Return", 13, M::Control | M::Shift},
        TriggerCase{"Alt+;", 186, M::Alt}, TriggerCase{"Num+5", 101, M::None},
        TriggerCase{"Ctrl+Num+Enter", 108, M::Control},
        // The shortcuts format the portal is given, and GTK's accelerators.
        TriggerCase{"CTRL+ALT+w", 0x57, M::Control | M::Alt},
        TriggerCase{"SHIFT+Page_Up", 33, M::Shift}, TriggerCase{"CTRL+KP_Enter", 108, M::Control},
        TriggerCase{"<Control><Alt>w", 0x57, M::Control | M::Alt},
        TriggerCase{" Ctrl+F12 ", 123, M::Control},
        // Nothing Vernoa can show in its field.
        TriggerCase{"Meta+W", 0, M::None}, TriggerCase{"LOGO+w", 0, M::None},
        TriggerCase{"Ctrl+Alt+W, Ctrl+X", 0, M::None}, TriggerCase{"Ctrl+VolumeUp", 0, M::None},
        TriggerCase{"Ctrl+", 0, M::None}, TriggerCase{"", 0, M::None},
        TriggerCase{"押して", 0, M::None}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) {
        // Names come from the index because the trigger texts hold characters that gtest does not
        // allow in test names.
        return "trigger" + std::to_string(info.index);
    });

TEST_F(PortalHotkey, APortalWithoutTheHostRegistryIsStillUsed)
{
    // With withRegistry off, registration must still go through to BindShortcuts.
    m_portal->withRegistry = false;
    ASSERT_TRUE(m_portal->start());
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    EXPECT_TRUE(registerAndWait(hotkey).ok());
    EXPECT_TRUE(m_portal->record().calls.contains(QStringLiteral("BindShortcuts")));
}

TEST_F(PortalHotkey, AnAnswerThatArrivesBeforeItsReplyIsFollowedThrough)
{
    // The late reply of a request already answered must not take the place of the request
    // that follows it: each answer below would otherwise be lost.
    m_portal->responseBeforeReply = true;
    ASSERT_TRUE(m_portal->start());
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);

    const HotkeyResult result = registerAndWait(hotkey);
    EXPECT_TRUE(result.ok()) << texts::hotkeyRefusal(result).toStdString();
    // The same call sequence as in the normal case: no step was skipped or repeated.
    EXPECT_EQ(m_portal->record().calls,
              QStringList({QStringLiteral("Register"), QStringLiteral("CreateSession"),
                           QStringLiteral("ListShortcuts"), QStringLiteral("BindShortcuts")}));
    QSignalSpy activated(&hotkey, &GlobalHotkey::activated);
    m_portal->emitActivated(m_portal->record().sessionHandle, PortalGlobalHotkey::shortcutId());
    EXPECT_TRUE(activated.wait(kWaitMs));
}

struct BindCase
{
    const char* what;
    uint response;
    bool assign;
    const char* reasonPart;
};

class PortalRefusal : public PortalHotkey, public ::testing::WithParamInterface<BindCase>
{
};

TEST_P(PortalRefusal, IsAFailureWithAReason)
{
    // The Response code that the fake gives to BindShortcuts, taken from the rows below.
    m_portal->bindResponse = GetParam().response;
    m_portal->assignTrigger = GetParam().assign;
    ASSERT_TRUE(m_portal->start());
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);

    const HotkeyResult result = registerAndWait(hotkey);
    EXPECT_EQ(result.code, HotkeyOutcome::Failed) << GetParam().what;
    EXPECT_TRUE(texts::hotkeyRefusal(result).contains(QString::fromUtf8(GetParam().reasonPart)))
        << texts::hotkeyRefusal(result).toStdString();
    EXPECT_FALSE(hotkey.isRegistered());
    // The session of the failed attempt is closed.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // record().sessionHandle is still the session of the failed attempt.
            return m_portal->record().closedSessions.contains(m_portal->record().sessionHandle);
        },
        kWaitMs));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PortalRefusal,
    ::testing::Values(BindCase{"the user cancelled the dialog", 1, true, "取り消されました"},
                      BindCase{"the desktop failed", 2, true, "登録できませんでした"}),
    [](const ::testing::TestParamInfo<BindCase>& info) {
        return "answer" + std::to_string(info.index);
    });

TEST_F(PortalHotkey, TheVirtualTerminalKeysAreRefusedBeforeAsking)
{
    ASSERT_TRUE(m_portal->start());
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    // Code 115 with Ctrl+Alt, which the refusal names as Ctrl+Alt+F4.
    const HotkeyResult r =
        hotkey.registerHotkey(115, HotkeyModifier::Control | HotkeyModifier::Alt);
    EXPECT_EQ(r.code, HotkeyOutcome::Reserved);
    EXPECT_TRUE(texts::hotkeyRefusal(r).startsWith(QStringLiteral("Ctrl+Alt+F4 ")));
    // The refusal happens locally: no call reaches the portal.
    EXPECT_TRUE(m_portal->record().calls.isEmpty());
}

TEST_F(PortalHotkey, TheFactoryChoosesThePortalOnWaylandWhenTheBusHasIt)
{
    // Only the variables that mark a Wayland session; everything else is absent.
    QProcessEnvironment env;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));

    // No portal yet: nothing, with the reason.
    HotkeySession bare =
        describeHotkeySession(env, QStringLiteral("wayland"), false, m_appBus.get());
    EXPECT_TRUE(bare.sessionBus);
    EXPECT_FALSE(bare.portalShortcuts);
    EXPECT_EQ(chooseHotkeyBackend(bare), HotkeyBackend::None);

    ASSERT_TRUE(m_portal->start());
    const HotkeySession s =
        describeHotkeySession(env, QStringLiteral("wayland"), false, m_appBus.get());
    EXPECT_TRUE(s.portalShortcuts);
    ASSERT_EQ(chooseHotkeyBackend(s), HotkeyBackend::Portal);
    const std::unique_ptr<GlobalHotkey> hotkey = createGlobalHotkey(s, m_appBus.get(), kAppId);
    // The factory must build the portal implementation itself, not just some GlobalHotkey.
    ASSERT_NE(dynamic_cast<PortalGlobalHotkey*>(hotkey.get()), nullptr);

    // The whole road: the box on, the desktop binds, a press asks for a change.
    HotkeyController controller(hotkey.get());
    QSignalSpy changes(&controller, &HotkeyController::changeRequested);
    EXPECT_TRUE(controller.setEnabled(true));
    // Enabling first leaves the controller pending until the portal's bind answer arrives.
    EXPECT_TRUE(controller.state().pending);
    ASSERT_TRUE(test::waitUntil([&] { return !controller.state().pending; }, kWaitMs));
    EXPECT_TRUE(controller.state().checked);
    m_portal->emitActivated(m_portal->record().sessionHandle, PortalGlobalHotkey::shortcutId());
    ASSERT_TRUE(changes.wait(kWaitMs));
}

TEST_F(PortalHotkey, ACancelledDialogTurnsTheBoxOffAndTellsTheUser)
{
    // The bind dialog answers 1, the cancelled case.
    m_portal->bindResponse = 1;
    ASSERT_TRUE(m_portal->start());
    PortalGlobalHotkey hotkey(*m_appBus, kAppId);
    HotkeyController controller(&hotkey);
    QSignalSpy failures(&controller, &HotkeyController::registrationFailed);

    EXPECT_TRUE(controller.setEnabled(true)); // asked; the answer is not in yet
    ASSERT_TRUE(failures.wait(kWaitMs));
    // The failure unticks the box and makes the field editable again, and the message names the
    // combination.
    EXPECT_FALSE(controller.state().checked);
    EXPECT_TRUE(controller.state().editable);
    EXPECT_TRUE(failures[0][0].toString().contains(QStringLiteral("Ctrl+F12")));
}

} // namespace
