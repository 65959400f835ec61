// The hotkey as a custom shortcut of the desktop's own (GNOME, Cinnamon), against the real
// installed schemas in a memory settings backend of each test's own: the shortcut list as the
// desktop and its settings window see it, the user's own shortcuts around Vernoa's, keys the
// desktop already uses, and the user's changes reaching the window's field.
//
// GIO first: its headers use "signals" as a name, which Qt's headers turn into a keyword.
#include <gio/gio.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

#include "hotkey/HotkeyPrinters.h"

#include "desktop/hotkey/HotkeyController.h"
#include "platform/hotkey/CustomShortcutHotkey.h"
#include "platform/hotkey/GlobalHotkeyFactory.h"
#include "support/LiveTools.h"
#include "texts/HotkeyTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vernoa;
using vernoa::test::waitUntil;

namespace {

using Desktop = CustomShortcutHotkey::Desktop;
using M = HotkeyModifier;

// Key codes as the hotkey takes them; the accelerator test below expects 123 with Control to be
// written as "<Control>F12", 122 alone as "F11", and 'W' with Control and Alt as
// "<Control><Alt>w".
constexpr int kVkF11 = 122;
constexpr int kVkF12 = 123;
constexpr int kVkW = 'W';

// The desktop's side of the shortcuts, written and read as its settings window does.
struct DesktopKeys
{
    Desktop desktop;
    const char* name;
    // Schema and key of the list of custom shortcuts the desktop reads. The list holds ids: full
    // settings paths when listHoldsPaths is set, bare entry names otherwise.
    const char* listSchema;
    const char* listKey;
    // Relocatable schema of one entry, with the keys name, command and binding; settings() opens
    // it at the path pathOf gives.
    const char* entrySchema;
    const char* folder;
    // True when the list stores whole paths (the GNOME row), false when it stores names that
    // pathOf joins to folder (the Cinnamon row).
    bool listHoldsPaths;
    // True when binding is a string list (the Cinnamon row), false when it is a single string;
    // setBinding and the cleared-binding test pick the form by it.
    bool bindingIsList;
    // An id that list() drops before comparing, so that tests see only real shortcuts; nullptr
    // where there is none to drop.
    const char* dummy;
    // A key of the desktop itself, set to a combination in the test.
    const char* systemSchema;
    const char* systemKey;
};

// Lets gtest print the parameter as the desktop's name in failure output, where it would otherwise
// dump the struct's bytes.
void PrintTo(const DesktopKeys& d, std::ostream* os)
{
    *os << d.name;
}

// Field order follows DesktopKeys: GNOME stores paths and a single-string binding and has no dummy
// id.
const DesktopKeys kGnome{Desktop::Gnome,
                         "gnome",
                         "org.gnome.settings-daemon.plugins.media-keys",
                         "custom-keybindings",
                         "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding",
                         "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/",
                         true,
                         false,
                         nullptr,
                         "org.gnome.desktop.wm.keybindings",
                         "switch-to-workspace-1"};
// Cinnamon stores bare names and a list binding, and its list may hold "__dummy__", which list()
// removes.
const DesktopKeys kCinnamon{Desktop::Cinnamon,
                            "cinnamon",
                            "org.cinnamon.desktop.keybindings",
                            "custom-list",
                            "org.cinnamon.desktop.keybindings.custom-keybinding",
                            "/org/cinnamon/desktop/keybindings/custom-keybindings/",
                            false,
                            true,
                            "__dummy__",
                            "org.cinnamon.desktop.keybindings.wm",
                            "switch-to-workspace-1"};

// Deleter for SettingsPtr, so that each GSettings a helper opens is unreferenced when the helper
// returns.
struct ObjectDeleter
{
    void operator()(gpointer p) const { g_object_unref(p); }
};
using SettingsPtr = std::unique_ptr<GSettings, ObjectDeleter>;

// Looks the schema up in the default source, searching its parents too; a missing default source
// counts the same as a missing schema.
bool installed(const char* schema)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* s = source ? g_settings_schema_source_lookup(source, schema, TRUE) : nullptr;
    if (s)
        g_settings_schema_unref(s);
    return s != nullptr;
}

// Reads a key as a list whether its type is a string or a string array; a string gives a
// one-element list. The strings are converted before the variant is unreferenced, because
// g_variant_get_strv returns an array that points into the variant and only that array is freed
// here.
QStringList strings(GSettings* settings, const char* key)
{
    GVariant* value = g_settings_get_value(settings, key);
    QStringList out;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        out << QString::fromUtf8(g_variant_get_string(value, nullptr));
    } else {
        gsize n = 0;
        const gchar** strv = g_variant_get_strv(value, &n);
        for (gsize i = 0; i < n; ++i)
            out << QString::fromUtf8(strv[i]);
        g_free(strv);
    }
    g_variant_unref(value);
    return out;
}

// Builds the null-terminated array g_settings_set_strv needs. All UTF-8 copies go into bytes
// first, and the pointers are taken only afterwards, so no push_back can move data that strv
// already points at.
void setStrings(GSettings* settings, const char* key, const QStringList& values)
{
    std::vector<QByteArray> bytes;
    std::vector<const gchar*> strv;
    for (const QString& v : values)
        bytes.push_back(v.toUtf8());
    for (const QByteArray& b : bytes)
        strv.push_back(b.constData());
    strv.push_back(nullptr);
    g_settings_set_strv(settings, key, strv.data());
}

// One entry as the tests compare it; defaulted == compares name, command and bindings in order.
struct Shortcut
{
    QString name;
    QString command;
    QStringList bindings;
    bool operator==(const Shortcut&) const = default;
};

void PrintTo(const Shortcut& s, std::ostream* os)
{
    *os << "{" << s.name.toStdString() << " | " << s.command.toStdString() << " | "
        << s.bindings.join(QLatin1Char(',')).toStdString() << "}";
}

class CustomShortcut : public ::testing::TestWithParam<DesktopKeys>
{
protected:
    // Skips the test when any of the three schemas it opens is missing. Otherwise it creates a
    // memory backend, so writes by both the hotkey and the helpers go to that backend, which the
    // test unreferences in TearDown, and never to the user's settings.
    void SetUp() override
    {
        const DesktopKeys& d = GetParam();
        for (const char* schema : {d.listSchema, d.entrySchema, d.systemSchema}) {
            if (!installed(schema))
                GTEST_SKIP() << schema << " is not installed (Debian package "
                             << (d.desktop == Desktop::Gnome
                                     ? "gnome-settings-daemon-common, gsettings-desktop-schemas"
                                     : "cinnamon-desktop-data")
                             << ")";
        }
        m_backend = g_memory_settings_backend_new();
    }
    void TearDown() override
    {
        if (m_backend)
            g_object_unref(m_backend);
    }

    // The store gets this test's backend, so the hotkey and the helpers see each other's writes.
    // Its second field is null here; WithoutTheSchemasItSaysWhichIsMissing passes its own schema
    // source there instead.
    std::unique_ptr<CustomShortcutHotkey> hotkey(const QString& command = kCommand)
    {
        return std::make_unique<CustomShortcutHotkey>(GetParam().desktop, command,
                                                      CustomShortcutStore{m_backend, nullptr});
    }

    // An empty path opens the schema at its fixed path; entry schemas are relocatable and need
    // one. p keeps the UTF-8 bytes alive across the call.
    SettingsPtr settings(const char* schema, const QString& path = {})
    {
        GSettingsSchema* s =
            g_settings_schema_source_lookup(g_settings_schema_source_get_default(), schema, TRUE);
        const QByteArray p = path.toUtf8();
        SettingsPtr out(
            g_settings_new_full(s, m_backend, path.isEmpty() ? nullptr : p.constData()));
        g_settings_schema_unref(s);
        return out;
    }

    // Turns an id from the list into the entry's path: the Cinnamon id "custom0" becomes folder +
    // "custom0/", while a GNOME id already is that path.
    QString pathOf(const QString& id) const
    {
        return GetParam().listHoldsPaths ? id
                                         : QLatin1String(GetParam().folder) + id + QLatin1Char('/');
    }
    // The reverse direction, from an entry name to the id as the list stores it: on GNOME
    // "custom0" becomes folder + "custom0/", on Cinnamon it stays "custom0".
    QString idOf(const QString& name) const
    {
        return GetParam().listHoldsPaths
                   ? QLatin1String(GetParam().folder) + name + QLatin1Char('/')
                   : name;
    }

    // The list as stored.
    QStringList rawList()
    {
        // Opens the list schema afresh on every call, so it always reads what the backend holds
        // now.
        return strings(settings(GetParam().listSchema).get(), GetParam().listKey);
    }
    // The list without the entry Cinnamon toggles only to make the list change.
    QStringList list()
    {
        QStringList l = rawList();
        if (GetParam().dummy)
            l.removeAll(QLatin1String(GetParam().dummy));
        return l;
    }
    void setList(const QStringList& ids)
    {
        setStrings(settings(GetParam().listSchema).get(), GetParam().listKey, ids);
    }

    // Empty strings are dropped from the bindings, so a reset entry reads as Shortcut{} on both
    // desktops: "" on GNOME and an empty list on Cinnamon. value(0) gives an empty string when a
    // key yields no element.
    Shortcut shortcut(const QString& id)
    {
        const SettingsPtr s = settings(GetParam().entrySchema, pathOf(id));
        QStringList bindings = strings(s.get(), "binding");
        bindings.removeAll(QString());
        return {strings(s.get(), "name").value(0), strings(s.get(), "command").value(0), bindings};
    }
    void setShortcut(const QString& id, const Shortcut& shortcut)
    {
        const SettingsPtr s = settings(GetParam().entrySchema, pathOf(id));
        g_settings_set_string(s.get(), "name", shortcut.name.toUtf8().constData());
        g_settings_set_string(s.get(), "command", shortcut.command.toUtf8().constData());
        setBinding(id, shortcut.bindings);
    }
    void setBinding(const QString& id, const QStringList& bindings)
    {
        const SettingsPtr s = settings(GetParam().entrySchema, pathOf(id));
        if (GetParam().bindingIsList)
            setStrings(s.get(), "binding", bindings);
        else
            g_settings_set_string(s.get(), "binding", bindings.value(0).toUtf8().constData());
    }

    // Two shortcuts of the user's, in the list before Vernoa comes.
    QStringList addUserShortcuts()
    {
        // Writes both entries and then lists them in this order, before any hotkey exists.
        const QStringList ids = {idOf(QStringLiteral("custom0")), idOf(QStringLiteral("custom1"))};
        setShortcut(ids[0], m_terminal);
        setShortcut(ids[1], m_shot);
        setList(ids);
        return ids;
    }

    // The entry the hotkey is expected to write: its fixed name, kCommand, and exactly one
    // binding.
    Shortcut ours(const QString& binding) const
    {
        return {QStringLiteral("ヴェルノア: 壁紙を変更"), kCommand, {binding}};
    }

    // Both the command the tests' hotkeys are built with and what their entries are expected to
    // carry.
    static inline const QString kCommand = QStringLiteral("'/opt/ヴェルノア/vernoa' --change");
    GSettingsBackend* m_backend = nullptr;
    const Shortcut m_terminal{QStringLiteral("Terminal"),
                              QStringLiteral("x-terminal-emulator"),
                              {QStringLiteral("<Super>t")}};
    // Its binding "<Primary><Shift>s" is the one that later Ctrl+Shift+S registrations run into.
    const Shortcut m_shot{QStringLiteral("画面を撮る"),
                          QStringLiteral("shot --area"),
                          {QStringLiteral("<Primary><Shift>s")}};
};

TEST_P(CustomShortcut, RegisteringAddsOneEntryAfterTheUsersOwnAndReleasingTakesItAway)
{
    const QStringList user = addUserShortcuts();
    auto h = hotkey();
    ASSERT_TRUE(h->isSupported());

    // Control+F12 is free: neither user shortcut nor any system key set here holds it.
    const HotkeyResult r = h->registerHotkey(kVkF12, M::Control);
    ASSERT_EQ(r.code, HotkeyOutcome::Registered) << texts::hotkeyRefusal(r).toStdString();
    EXPECT_TRUE(h->isRegistered());
    const QStringList withOurs = list();
    ASSERT_EQ(withOurs.size(), 3) << ::testing::PrintToString(withOurs);
    EXPECT_EQ(withOurs.mid(0, 2), user); // the user's first, in their order
    // The appended id is the hotkey's own entry, and entryPath() must name the same settings path.
    const QString id = withOurs[2];
    EXPECT_EQ(pathOf(id), h->entryPath());
    EXPECT_EQ(shortcut(id), ours(QStringLiteral("<Control>F12")));
    EXPECT_EQ(shortcut(user[0]), m_terminal);
    EXPECT_EQ(shortcut(user[1]), m_shot);

    // Another combination replaces the binding of the same entry.
    ASSERT_TRUE(h->registerHotkey(kVkW, M::Control | M::Alt).ok());
    // Re-registering changes only the binding: the list keeps the same three ids in the same
    // order.
    EXPECT_EQ(list(), withOurs);
    EXPECT_EQ(shortcut(id), ours(QStringLiteral("<Control><Alt>w")));

    h->unregisterHotkey();
    EXPECT_FALSE(h->isRegistered());
    // rawList rather than list: after release the stored list equals the user's exactly, with no
    // dummy id left either.
    EXPECT_EQ(rawList(), user);
    // The entry's keys are reset, not merely left unlisted.
    EXPECT_EQ(shortcut(id), Shortcut{}); // the entry's keys are reset
    EXPECT_EQ(shortcut(user[0]), m_terminal);
    EXPECT_EQ(shortcut(user[1]), m_shot);
}

TEST_P(CustomShortcut, AnEntryLeftByAKilledRunIsUsedAgainNotDuplicated)
{
    const QStringList user = addUserShortcuts();
    // What a run that was killed while registered leaves: its entry, with its command.
    const QString left = GetParam().listHoldsPaths ? idOf(QStringLiteral("vernoa"))
                                                   : idOf(QStringLiteral("custom7"));
    setShortcut(left, ours(QStringLiteral("<Control>F11")));
    setList(QStringList{user[0], left, user[1]});

    auto h = hotkey();
    ASSERT_TRUE(h->registerHotkey(kVkF12, M::Control).ok());
    // Still three ids in the same order: the leftover is rebound, not joined by a second entry.
    EXPECT_EQ(list(), (QStringList{user[0], left, user[1]}));
    EXPECT_EQ(shortcut(left), ours(QStringLiteral("<Control>F12")));
    h->unregisterHotkey();
    // Releasing takes the reused leftover out of the list too.
    EXPECT_EQ(list(), user);
}

TEST_P(CustomShortcut, AnEntryWithVernoasCommandAtAnotherPlaceIsVernoas)
{
    const QStringList user = addUserShortcuts();
    const QString made = idOf(QStringLiteral("custom4"));
    // An entry the user made with the same command but another name, placed at the front of the
    // list.
    setShortcut(made, {QStringLiteral("壁紙"), kCommand, {QStringLiteral("<Control>F12")}});
    setList(QStringList{made} + user);

    auto h = hotkey();
    // Its own binding is no conflict: it is the same shortcut.
    const HotkeyResult r = h->registerHotkey(kVkF12, M::Control);
    ASSERT_TRUE(r.ok()) << texts::hotkeyRefusal(r).toStdString();
    // No entry is added; the user's entry is adopted where it is and rewritten to the hotkey's
    // name and binding.
    EXPECT_EQ(list(), QStringList{made} + user);
    EXPECT_EQ(shortcut(made), ours(QStringLiteral("<Control>F12")));
}

TEST_P(CustomShortcut, ACombinationTheDesktopUsesIsTakenWithTheKeysName)
{
    const QStringList user = addUserShortcuts();
    // Spelled as the desktop's own settings write it: <Primary>, another modifier order and an
    // upper-case letter are the same combination.
    setStrings(settings(GetParam().systemSchema).get(), GetParam().systemKey,
               {QStringLiteral("<Alt><Primary>W")});
    // The key's summary from the installed schema is what the refusal text must quote; the assert
    // keeps the check from passing on two empty names.
    GSettingsSchema* schema = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), GetParam().systemSchema, TRUE);
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema, GetParam().systemKey);
    const QString summary = QString::fromUtf8(g_settings_schema_key_get_summary(key));
    g_settings_schema_key_unref(key);
    g_settings_schema_unref(schema);
    ASSERT_FALSE(summary.isEmpty());

    auto h = hotkey();
    const HotkeyResult r = h->registerHotkey(kVkW, M::Control | M::Alt);
    EXPECT_EQ(r.code, HotkeyOutcome::Taken);
    EXPECT_EQ(texts::hotkeyRefusal(r),
              QStringLiteral("Ctrl+Alt+W はデスクトップのショートカット「%1」がすでに"
                             "使っています。別の組み合わせを選んでください。")
                  .arg(summary));
    EXPECT_FALSE(h->isRegistered());
    // A refused registration leaves the list as the user had it.
    EXPECT_EQ(list(), user);

    // Without the modifier the same key is free.
    EXPECT_TRUE(h->registerHotkey(kVkW, M::Control).ok());
}

TEST_P(CustomShortcut, ACombinationAnotherCustomShortcutHoldsIsTakenWithItsName)
{
    const QStringList user = addUserShortcuts();
    // A binding that is cleared ("" or "disabled") holds nothing.
    const QString cleared = idOf(QStringLiteral("custom2"));
    // Its binding is "disabled" where bindings are lists and "" where they are strings.
    setShortcut(cleared, {QStringLiteral("空"),
                          QStringLiteral("true"),
                          {GetParam().bindingIsList ? QStringLiteral("disabled") : QString()}});
    setList(user + QStringList{cleared});

    auto h = hotkey();
    // Control+Shift+S is m_shot's "<Primary><Shift>s", so the refusal names that entry.
    const HotkeyResult r = h->registerHotkey('S', M::Control | M::Shift);
    EXPECT_EQ(r.code, HotkeyOutcome::Taken);
    EXPECT_EQ(texts::hotkeyRefusal(r),
              QStringLiteral("Ctrl+Shift+S はデスクトップのショートカット「画面を撮る」"
                             "がすでに使っています。別の組み合わせを選んでください。"));
    EXPECT_EQ(list(), user + QStringList{cleared});
    // The cleared entry stays listed and blocks nothing, so a free combination still registers.
    EXPECT_TRUE(h->registerHotkey(kVkF12, M::Control).ok());
}

TEST_P(CustomShortcut, ATakenCombinationLeavesNoEntryOfVernoasBehind)
{
    const QStringList user = addUserShortcuts();
    // A leftover entry with kCommand, which the first registration below adopts.
    const QString left = GetParam().listHoldsPaths ? idOf(QStringLiteral("vernoa"))
                                                   : idOf(QStringLiteral("custom3"));
    setShortcut(left, ours(QStringLiteral("<Control>F11")));
    setList(user + QStringList{left});

    auto h = hotkey();
    ASSERT_TRUE(h->registerHotkey(kVkF12, M::Control).ok());
    // A second registration that is refused drops the first one as well.
    const HotkeyResult r = h->registerHotkey('S', M::Control | M::Shift);
    EXPECT_EQ(r.code, HotkeyOutcome::Taken);
    EXPECT_FALSE(h->isRegistered());
    EXPECT_EQ(list(), user);
    // The adopted leftover is reset and taken out of the list, so nothing with kCommand stays
    // behind.
    EXPECT_EQ(shortcut(left), Shortcut{});
}

TEST_P(CustomShortcut, AKeyTheUserAssignsInTheDesktopsSettingsReachesTheField)
{
    addUserShortcuts();
    auto h = hotkey();
    HotkeyController controller(h.get());
    ASSERT_TRUE(controller.setKeyText(QStringLiteral("F12")));
    ASSERT_TRUE(controller.setModifiers(true, false, false));
    ASSERT_TRUE(controller.setEnabled(true));
    // Enabling registered Control+F12 and appended the hotkey's entry, so it is last.
    const QString id = list().last();

    // As GNOME Settings writes it, from another program: a new key for Vernoa's shortcut.
    setBinding(id, {QStringLiteral("<Shift><Primary>w")});
    // The controller learns of the change through the settings' change notification, so the test
    // waits for the field instead of reading it at once.
    ASSERT_TRUE(waitUntil([&] { return controller.state().keyText == QLatin1String("W"); }))
        << controller.state().keyText.toStdString();
    EXPECT_TRUE(controller.state().ctrl);
    EXPECT_FALSE(controller.state().alt);
    EXPECT_TRUE(controller.state().shift);
    EXPECT_TRUE(controller.state().checked);
    EXPECT_TRUE(controller.hotkeySettings().enabled);

    // A key Vernoa has no name for is left to the desktop; the field stays as it is.
    setBinding(id, {QStringLiteral("<Super>w")});
    // Gives a notification time to arrive before checking that the field kept "W".
    test::settle(200);
    EXPECT_EQ(controller.state().keyText, QStringLiteral("W"));
    EXPECT_TRUE(controller.state().checked);

    // The window gives back what the desktop now holds.
    setBinding(id, {QStringLiteral("<Control><Alt>F11")});
    ASSERT_TRUE(waitUntil([&] { return controller.state().keyText == QLatin1String("F11"); }));
    EXPECT_TRUE(controller.state().alt);
    // Turning the box off releases the hotkey, which takes its entry out of the list.
    controller.setEnabled(false);
    EXPECT_FALSE(list().contains(id));
}

TEST_P(CustomShortcut, TheShortcutRemovedInTheDesktopsSettingsTurnsTheBoxOff)
{
    const QStringList user = addUserShortcuts();
    auto h = hotkey();
    HotkeyController controller(h.get());
    QSignalSpy failed(&controller, &HotkeyController::registrationFailed);
    ASSERT_TRUE(controller.setEnabled(true));
    // Enabling added exactly one entry after the user's two.
    ASSERT_EQ(list().size(), 3);

    setList(user); // the user removed it
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(failed.first().first().toString(),
              QStringLiteral("デスクトップの設定でショートカット「ヴェルノア: 壁紙を変更」が削除"
                             "されたため、ホットキーは使えなくなりました。"));
    EXPECT_FALSE(controller.state().checked);
    EXPECT_FALSE(h->isRegistered());
    EXPECT_EQ(list(), user);
}

TEST_P(CustomShortcut, TheShortcutResetBeforeLeavingTheListCountsAsRemoved)
{
    const QStringList user = addUserShortcuts();
    auto h = hotkey();
    HotkeyController controller(h.get());
    QSignalSpy failed(&controller, &HotkeyController::registrationFailed);
    ASSERT_TRUE(controller.setEnabled(true));
    const QString id = list().last();

    // As the desktops' settings remove a shortcut: its keys reset at once, then the list.
    const SettingsPtr entry = settings(GetParam().entrySchema, pathOf(id));
    // Delay mode collects the three resets and applies them as a single change, which then
    // precedes the change to the list.
    g_settings_delay(entry.get());
    for (const char* key : {"name", "command", "binding"})
        g_settings_reset(entry.get(), key);
    g_settings_apply(entry.get());
    setList(user);
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    // Leaves time for a second signal to arrive, so the size check can catch a failure reported
    // once for the reset and again for the removal.
    test::settle(100);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().first().toString().contains(QStringLiteral("が削除されたため")))
        << failed.first().first().toString().toStdString();
    EXPECT_EQ(list(), user);
}

TEST_P(CustomShortcut, AKeyClearedInTheDesktopsSettingsTurnsTheBoxOff)
{
    const QStringList user = addUserShortcuts();
    auto h = hotkey();
    HotkeyController controller(h.get());
    QSignalSpy failed(&controller, &HotkeyController::registrationFailed);
    ASSERT_TRUE(controller.setEnabled(true));
    const QString id = list().last();

    // An empty list becomes "" on GNOME and an empty list on Cinnamon, and either counts as the
    // key being taken away.
    setBinding(id, {});
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    EXPECT_TRUE(failed.first().first().toString().contains(QStringLiteral("キーが外された")))
        << failed.first().first().toString().toStdString();
    EXPECT_FALSE(controller.state().checked);
    // The hotkey also takes its emptied entry out of the list.
    EXPECT_EQ(list(), user);
}

TEST_P(CustomShortcut, TheControllerGoingAwayWhileOnReleasesTheShortcut)
{
    const QStringList user = addUserShortcuts();
    auto h = hotkey();
    {
        HotkeyController controller(h.get());
        ASSERT_TRUE(controller.setEnabled(true));
        ASSERT_EQ(list().size(), 3);
    }
    // Destroying the controller while enabled releases the hotkey and its entry.
    EXPECT_FALSE(h->isRegistered());
    EXPECT_EQ(list(), user);

    // And the hotkey itself going away while registered.
    ASSERT_TRUE(h->registerHotkey(kVkF12, M::Control).ok());
    // Destroying a registered hotkey takes its entry out of the list as well.
    h.reset();
    EXPECT_EQ(list(), user);
}

TEST_P(CustomShortcut, AMalformedEntryInTheUsersListIsKept)
{
    const QStringList user = addUserShortcuts();
    // Not a settings path: opening it would abort the process.
    const QStringList odd = user + QStringList{QStringLiteral("no//path")};
    setList(odd);
    auto h = hotkey();
    ASSERT_TRUE(h->registerHotkey(kVkF12, M::Control).ok());
    // The hotkey's entry is appended after the odd item, which keeps its place.
    EXPECT_EQ(list().mid(0, 3), odd);
    h->unregisterHotkey();
    EXPECT_EQ(list(), odd);
}

TEST_P(CustomShortcut, WithoutTheSchemasItSaysWhichIsMissing)
{
    // Schemas of something else only, as on a machine without this desktop.
    const QString compiler = test::findTool(QStringLiteral("glib-compile-schemas"));
    if (compiler.isEmpty())
        GTEST_SKIP() << "glib-compile-schemas missing (Debian package libglib2.0-bin)";
    QTemporaryDir dir;
    QFile xml(dir.filePath(QStringLiteral("org.example.unrelated.gschema.xml")));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<schemalist><schema id='org.example.unrelated' path='/org/example/unrelated/'>"
              "<key name='x' type='b'><default>false</default></key></schema></schemalist>");
    xml.close();
    ASSERT_TRUE(
        test::runTool(compiler, {dir.path()}, QProcessEnvironment::systemEnvironment()).ok());
    GError* error = nullptr;
    // A source from that directory alone, with no parent and not marked trusted, so lookups cannot
    // fall back to the installed schemas.
    GSettingsSchemaSource* other = g_settings_schema_source_new_from_directory(
        dir.path().toUtf8().constData(), nullptr, FALSE, &error);
    ASSERT_NE(other, nullptr) << (error ? error->message : "");

    CustomShortcutHotkey h(GetParam().desktop, kCommand, {m_backend, other});
    EXPECT_FALSE(h.isSupported());
    const HotkeyResult r = h.registerHotkey(kVkF12, M::Control);
    EXPECT_EQ(r.code, HotkeyOutcome::Unsupported);
    EXPECT_FALSE(h.isRegistered());
    // The refusal names the list schema it could not find.
    EXPECT_TRUE(texts::hotkeyRefusal(r).contains(QLatin1String(GetParam().listSchema)))
        << texts::hotkeyRefusal(r).toStdString();
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), GetParam().desktop == Desktop::Gnome
                                                          ? QStringLiteral("GNOME")
                                                          : QStringLiteral("X-Cinnamon"));
    // With the bare source no desktop is recognised; with the default source the same environment
    // gives the parameter's desktop, whose schemas SetUp found installed.
    EXPECT_FALSE(CustomShortcutHotkey::sessionDesktop(env, other).has_value());
    EXPECT_EQ(CustomShortcutHotkey::sessionDesktop(env), GetParam().desktop);
    g_settings_schema_source_unref(other);
}

// The name generator gives the instances the suffixes "gnome" and "cinnamon".
INSTANTIATE_TEST_SUITE_P(Desktops, CustomShortcut, ::testing::Values(kGnome, kCinnamon),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The command the desktop runs

TEST(CustomShortcutCommand, APathWithSpacesQuotesAndDollarsComesBackWhole)
{
    // A plain path, one with a space and non-ASCII characters, and one full of shell
    // metacharacters that must all come back literally.
    for (const QString& path :
         {QStringLiteral("/usr/bin/vernoa"), QStringLiteral("/home/me/ヴェルノア 2/vernoa"),
          QStringLiteral("/tmp/it's \"q\" $(rm -rf ~) `id` $HOME \\x;|&/vernoa")}) {
        const QString command = CustomShortcutHotkey::changeCommand(path);
        gint argc = 0;
        gchar** argv = nullptr;
        GError* error = nullptr;
        // What GNOME's and Cinnamon's daemons do with the command before running it.
        ASSERT_TRUE(g_shell_parse_argv(command.toUtf8().constData(), &argc, &argv, &error))
            << command.toStdString();
        // Exactly two arguments: the path whole and "--change"; any quoting leak would split the
        // path or add arguments.
        ASSERT_EQ(argc, 2) << command.toStdString();
        EXPECT_EQ(QString::fromUtf8(argv[0]), path);
        EXPECT_EQ(QString::fromUtf8(argv[1]), QStringLiteral("--change"));
        g_strfreev(argv);
    }
}

TEST(CustomShortcutCommand, TheProgramsOwnPathIsTheDefault)
{
    // Without a command the hotkey builds one from the running program's own path.
    CustomShortcutHotkey h(Desktop::Gnome);
    EXPECT_EQ(h.command(),
              CustomShortcutHotkey::changeCommand(QCoreApplication::applicationFilePath()));
}

// ---------------------------------------------------------------------------------------------
// Accelerators

struct AcceleratorCase
{
    int virtualKey;
    HotkeyModifiers modifiers;
    const char* accelerator;
};

TEST(CustomShortcutAccelerator, CombinationsAreWrittenInTheDesktopsSyntax)
{
    // Each non-empty accelerator must also parse back to the same key and modifiers; 255 has no
    // keysym, gives "", and skips the round trip.
    const AcceleratorCase cases[] = {
        {kVkF12, M::Control, "<Control>F12"},
        {kVkW, M::Control | M::Alt, "<Control><Alt>w"},
        {'1', M::Control | M::Alt | M::Shift, "<Control><Alt><Shift>1"},
        {33, M::Alt, "<Alt>Page_Up"},
        {108, M::Control, "<Control>KP_Enter"},
        {kVkF11, {}, "F11"},
        {255, M::Control, ""}, // no keysym
    };
    for (const AcceleratorCase& c : cases) {
        EXPECT_EQ(CustomShortcutHotkey::accelerator(c.virtualKey, c.modifiers),
                  QLatin1String(c.accelerator));
        if (*c.accelerator) {
            const auto back =
                CustomShortcutHotkey::combinationOfAccelerator(QLatin1String(c.accelerator));
            ASSERT_TRUE(back.has_value()) << c.accelerator;
            EXPECT_EQ(back->first, c.virtualKey) << c.accelerator;
            EXPECT_EQ(back->second, c.modifiers) << c.accelerator;
        }
    }
}

TEST(CustomShortcutAccelerator, SpellingsOfOneCombinationCompareEqual)
{
    // Each pair names one combination: Primary or Ctrl for Control, any modifier order, letter or
    // keysym case, Prior for Page_Up, Mod1 for Alt, and surrounding spaces.
    const std::pair<const char*, const char*> same[] = {
        {"<Control>F12", "<Primary>F12"},        {"<Control><Alt>w", "<Alt><Control>W"},
        {"<Ctrl><Shift>s", "<Shift><Primary>S"}, {"<Control>f12", "<Control>F12"},
        {"<Alt>Prior", "<Alt>Page_Up"},          {"<Mod1>Home", "<Alt>Home"},
        {" <Control>F12 ", "<Control>F12"},
    };
    for (const auto& [a, b] : same) {
        EXPECT_EQ(CustomShortcutHotkey::normalizedAccelerator(QLatin1String(a)),
                  CustomShortcutHotkey::normalizedAccelerator(QLatin1String(b)))
            << a << " / " << b;
        // Non-empty, so two results that are both empty cannot pass for equal.
        EXPECT_FALSE(CustomShortcutHotkey::normalizedAccelerator(QLatin1String(a)).isEmpty());
    }
    const std::pair<const char*, const char*> different[] = {
        {"<Control>F12", "F12"},
        {"<Control>F12", "<Control><Shift>F12"},
        {"<Super>w", "<Control>w"},
        {"<Control>w", "<Control>q"},
    };
    for (const auto& [a, b] : different) {
        EXPECT_NE(CustomShortcutHotkey::normalizedAccelerator(QLatin1String(a)),
                  CustomShortcutHotkey::normalizedAccelerator(QLatin1String(b)))
            << a << " / " << b;
    }
    // Inputs that name no key, whether empty, "disabled", only a modifier, or an unclosed
    // modifier, all normalise to an empty string.
    for (const char* none : {"", "disabled", "  ", "<Control>", "<Control"})
        EXPECT_TRUE(CustomShortcutHotkey::normalizedAccelerator(QLatin1String(none)).isEmpty())
            << none;
}

TEST(CustomShortcutAccelerator, KeysVernoaCannotNameGiveNoCombination)
{
    // Modifiers or keys outside what combinationOfAccelerator maps, and inputs naming no key at
    // all, give std::nullopt.
    for (const char* a :
         {"<Super>w", "<Hyper>F12", "<Control>exclam", "XF86AudioPlay", "disabled", ""}) {
        EXPECT_FALSE(CustomShortcutHotkey::combinationOfAccelerator(QLatin1String(a)).has_value())
            << a;
    }
}

// ---------------------------------------------------------------------------------------------
// The session

TEST(CustomShortcutSession, GnomesFamilyAndCinnamonAreCustomShortcutDesktops)
{
    const struct
    {
        const char* current;
        std::optional<Desktop> expected;
    } rows[] = {
        {"GNOME", Desktop::Gnome},
        {"ubuntu:GNOME", Desktop::Gnome},
        {"GNOME-Classic:GNOME", Desktop::Gnome},
        {"GNOME-Flashback:GNOME", Desktop::Gnome},
        {"Unity", Desktop::Gnome},
        {"Budgie:GNOME", Desktop::Gnome},
        {"X-Cinnamon", Desktop::Cinnamon},
        {"KDE", std::nullopt},
        {"XFCE", std::nullopt},
        {"", std::nullopt},
        {"MATE", std::nullopt},
    };
    // sessionDesktop needs both desktops' list schemas to answer for every row.
    if (!installed(kGnome.listSchema) || !installed(kCinnamon.listSchema))
        GTEST_SKIP() << "the schemas of GNOME's and Cinnamon's shortcuts are not installed "
                        "(gnome-settings-daemon-common, cinnamon-desktop-data)";
    for (const auto& row : rows) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QLatin1String(row.current));
        EXPECT_EQ(CustomShortcutHotkey::sessionDesktop(env), row.expected) << row.current;
        // On Wayland without a portal, with no bus at all, the factory chooses it.
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        // The session description must turn custom shortcuts on exactly for the rows that name a
        // supported desktop, and the chosen backend follows from it.
        const HotkeySession s =
            describeHotkeySession(env, QStringLiteral("wayland"), false, nullptr);
        EXPECT_EQ(s.customShortcuts, row.expected.has_value()) << row.current;
        EXPECT_EQ(hotkeyBackendId(chooseHotkeyBackend(s)),
                  row.expected ? QStringLiteral("custom-shortcut") : QStringLiteral("none"))
            << row.current;
    }
}

TEST(CustomShortcutSession, TheFactoryGivesTheCustomShortcutWhereChosen)
{
    if (!installed(kGnome.listSchema))
        GTEST_SKIP() << "gnome-settings-daemon-common is not installed";
    // A session built by hand with custom shortcuts chosen, so createGlobalHotkey is checked apart
    // from describeHotkeySession.
    HotkeySession s;
    s.qpaPlatform = QStringLiteral("wayland");
    s.waylandSession = true;
    s.customShortcuts = true;
    const std::unique_ptr<GlobalHotkey> h = createGlobalHotkey(s);
    EXPECT_NE(dynamic_cast<CustomShortcutHotkey*>(h.get()), nullptr)
        << h->backendName().toStdString();
    EXPECT_TRUE(h->isSupported());
}

} // namespace
