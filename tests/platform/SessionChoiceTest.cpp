// Which wallpaper backend a session gets: the choice table, reading the environment, and
// what describeSession() sees on a real (private) session bus.

#include "FakePeers.h"
#include "support/LiveTools.h"

#include "platform/SessionDescription.h"
#include "platform/SessionWatch.h"
#include "platform/WallpaperSetterFactory.h"
#include "texts/WallpaperTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace vernoa {
namespace {

// One session per row: the fields go through describe() into a SessionDescription, and expected is
// the backend chooseWallpaperBackend() must pick for it.
struct ChoiceRow
{
    const char* name;
    QString desktop; // XDG_CURRENT_DESKTOP
    QString sessionType;
    int kdeVersion;
    bool x11;
    bool wayland;
    QStringList owned;
    bool portal;
    QString swaySocket;
    QString hyprland;
    WallpaperBackend expected;
};

// GoogleTest prints a parameter with this instead of a dump of its bytes, so failures name the
// row.
void PrintTo(const ChoiceRow& row, std::ostream* os)
{
    *os << row.name;
}

// Builds the description describeSession() would produce for such a session, without reading any
// real environment or bus.
SessionDescription describe(const ChoiceRow& row)
{
    SessionDescription s;
    // SkipEmptyParts makes "" an empty list and "ubuntu:GNOME" the two names ubuntu and GNOME.
    s.desktops = row.desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    s.sessionType = row.sessionType;
    s.kdeSessionVersion = row.kdeVersion;
    s.x11Display = row.x11;
    s.waylandDisplay = row.wayland;
    // Wayland wins when both displays are set, as in the XWayland row; with neither display the
    // platform is offscreen.
    s.qpaPlatform = row.wayland ? QStringLiteral("wayland")
                                : (row.x11 ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    // A bus counts as present only when a row names an owned service or a portal; a row with
    // neither is described as having no session bus.
    s.sessionBus = !row.owned.isEmpty() || row.portal;
    s.ownedNames = row.owned;
    // The portal flag also adds the portal's bus name, as a real portal would own it.
    if (row.portal)
        s.ownedNames << QStringLiteral("org.freedesktop.portal.Desktop");
    s.portalWallpaper = row.portal;
    s.swaySocket = row.swaySocket;
    s.hyprlandInstance = row.hyprland;
    return s;
}

const QString kX = QStringLiteral("x11");
const QString kW = QStringLiteral("wayland");
const QStringList kXfce{QStringLiteral("org.xfce.xfdesktop"), QStringLiteral("org.xfce.Xfconf")};
const QStringList kPcman{QStringLiteral("org.pcmanfm.PCManFM")};
const QStringList kPlasma{QStringLiteral("org.kde.plasmashell")};
const QString kSway = QStringLiteral("/run/user/1000/sway-ipc.1000.42.sock");
using B = WallpaperBackend;

// Some rows to note: Xfce and LXQt without their desktop service fall back to X11Root; a KDE
// session version alone picks Plasma before the shell is on the bus, and version 0 with the shell
// picks Plasma 5; sway named but with no socket falls to the portal; i3 on X11 keeps X11Root even
// with a portal, while Deepin gets Portal; with a Wayland display set, an X11 display alone does
// not give X11Root.
const ChoiceRow kRows[] = {
    {"GNOME on Wayland", "GNOME", kW, 0, false, true, {}, true, {}, {}, B::Gnome},
    {"GNOME on X11, no bus", "GNOME", kX, 0, true, false, {}, false, {}, {}, B::Gnome},
    {"Ubuntu", "ubuntu:GNOME", kW, 0, false, true, {}, true, {}, {}, B::Gnome},
    {"Unity", "Unity", kX, 0, true, false, {}, false, {}, {}, B::Gnome},
    {"Budgie", "Budgie:GNOME", kX, 0, true, false, {}, false, {}, {}, B::Gnome},
    {"GNOME Flashback", "GNOME-Flashback:GNOME", kX, 0, true, false, {}, false, {}, {}, B::Gnome},
    {"Cinnamon", "X-Cinnamon", kX, 0, true, false, {}, true, {}, {}, B::Cinnamon},
    {"Cinnamon, lower case", "x-cinnamon", kX, 0, true, false, {}, false, {}, {}, B::Cinnamon},
    {"MATE", "MATE", kX, 0, true, false, {}, false, {}, {}, B::Mate},
    {"Plasma 5 on X11", "KDE", kX, 5, true, false, kPlasma, false, {}, {}, B::Plasma5},
    {"Plasma 6 on Wayland", "KDE", kW, 6, false, true, kPlasma, true, {}, {}, B::Plasma6},
    {"Plasma, version unknown", "KDE", kX, 0, true, false, kPlasma, false, {}, {}, B::Plasma5},
    {"Plasma before its shell is up", "KDE", kX, 6, true, false, {}, false, {}, {}, B::Plasma6},
    {"Xfce with xfdesktop", "XFCE", kX, 0, true, false, kXfce, false, {}, {}, B::Xfce},
    {"Xfce without xfdesktop",
     "XFCE",
     kX,
     0,
     true,
     false,
     {QStringLiteral("org.xfce.Xfconf")},
     false,
     {},
     {},
     B::X11Root},
    {"LXQt with pcmanfm-qt", "LXQt", kX, 0, true, false, kPcman, false, {}, {}, B::Lxqt},
    {"LXQt without pcmanfm-qt", "LXQt", kX, 0, true, false, {}, false, {}, {}, B::X11Root},
    {"sway", "sway", kW, 0, false, true, {}, false, kSway, {}, B::Sway},
    {"sway, no desktop name", "", kW, 0, false, true, {}, false, kSway, {}, B::Sway},
    {"sway token without socket", "sway", kW, 0, false, true, {}, true, {}, {}, B::Portal},
    {"Hyprland", "Hyprland", kW, 0, false, true, {}, false, {}, "abc_123", B::Hyprland},
    {"Hyprland, no desktop name", "", kW, 0, false, true, {}, false, {}, "abc_123", B::Hyprland},
    {"Deepin with a portal", "Deepin", kX, 0, true, false, {}, true, {}, {}, B::Portal},
    {"Wayland compositor with only a portal",
     "niri",
     kW,
     0,
     false,
     true,
     {},
     true,
     {},
     {},
     B::Portal},
    {"Wayland compositor, nothing", "niri", kW, 0, false, true, {}, false, {}, {}, B::None},
    {"Openbox", "", kX, 0, true, false, {}, false, {}, {}, B::X11Root},
    {"i3 with some portal installed", "i3", kX, 0, true, false, {}, true, {}, {}, B::X11Root},
    {"X11 through XWayland only", "", kW, 0, true, true, {}, false, {}, {}, B::None},
    {"Plasma found on the bus only", "", kX, 6, true, false, kPlasma, false, {}, {}, B::Plasma6},
    {"GNOME Shell found on the bus only",
     "",
     kW,
     0,
     false,
     true,
     {QStringLiteral("org.gnome.Shell")},
     false,
     {},
     {},
     B::Gnome},
    {"nothing at all", "", "", 0, false, false, {}, false, {}, {}, B::None},
    {"a tty session with startx",
     "",
     QStringLiteral("tty"),
     0,
     true,
     false,
     {},
     false,
     {},
     {},
     B::X11Root},
};

class ChoiceTable : public ::testing::TestWithParam<ChoiceRow>
{
};

TEST_P(ChoiceTable, ChoosesTheDesktopsOwnMechanism)
{
    const ChoiceRow& row = GetParam();
    // Comparing the ids as std::string makes a mismatch print readable backend names.
    EXPECT_EQ(wallpaperBackendId(chooseWallpaperBackend(describe(row))).toStdString(),
              wallpaperBackendId(row.expected).toStdString())
        << row.name;
}

// Only the desktops that lay one picture over every monitor get the spanned canvas made, also
// behind the portal fallback, and the session's setter answers for the desktop it would use.
TEST_P(ChoiceTable, TheSpannedCanvasIsMadeOnlyForDesktopsThatShowIt)
{
    const ChoiceRow& row = GetParam();
    // Only GNOME, Cinnamon and MATE show one picture spread over all monitors; every other
    // expected backend, None included, must not ask for the spanned canvas.
    const bool spanning =
        row.expected == B::Gnome || row.expected == B::Cinnamon || row.expected == B::Mate;
    // Checked on the setter made directly and on SessionWallpaperSetter, which takes its
    // description from the function it is given, so both must agree for every row.
    EXPECT_EQ(createWallpaperSetter(describe(row))->takesSpannedCanvas(), spanning);
    SessionWallpaperSetter session([&] { return describe(row); });
    EXPECT_EQ(session.takesSpannedCanvas(), spanning);
}

// Test names may hold only letters, digits and underscores, so every other byte becomes '_':
// "GNOME on X11, no bus" turns into GNOME_on_X11__no_bus. The cast keeps isalnum() defined for
// bytes above 127.
INSTANTIATE_TEST_SUITE_P(Sessions, ChoiceTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ChoiceRow>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// The rows show the order of sources for desktop names: XDG_CURRENT_DESKTOP split on ':', then
// XDG_SESSION_DESKTOP when that is empty, then the last part of a DESKTOP_SESSION path;
// DESKTOP_SESSION is ignored once XDG_CURRENT_DESKTOP names a desktop.
TEST(SessionEnvironment, ReadsDesktopNamesTypeAndSockets)
{
    struct Row
    {
        QStringList env;
        QStringList desktops;
    };
    const Row rows[] = {
        {{"XDG_CURRENT_DESKTOP=ubuntu:GNOME"}, {"ubuntu", "GNOME"}},
        {{"XDG_CURRENT_DESKTOP=", "XDG_SESSION_DESKTOP=xfce"}, {"xfce"}},
        {{"DESKTOP_SESSION=/usr/share/xsessions/openbox"}, {"openbox"}},
        {{"XDG_CURRENT_DESKTOP=KDE", "DESKTOP_SESSION=plasma"}, {"KDE"}},
        {{}, {}},
    };
    for (const Row& row : rows) {
        QProcessEnvironment env;
        // Splits at the first '=' only: the key is what comes before it and the value everything
        // after, so "XDG_CURRENT_DESKTOP=" inserts an empty value rather than no variable.
        for (const QString& kv : row.env)
            env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        EXPECT_EQ(describeSession(env, QString(), {}, nullptr).desktops, row.desktops)
            << row.env.join(QLatin1Char(' ')).toStdString();
    }

    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("6"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    env.insert(QStringLiteral("SWAYSOCK"), kSway);
    env.insert(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE"), QStringLiteral("sig"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/7"));
    const SessionDescription s =
        describeSession(env, QStringLiteral("wayland"), {QStringLiteral("eDP-1")}, nullptr);
    EXPECT_EQ(s.sessionType, QStringLiteral("wayland"));
    EXPECT_EQ(s.kdeSessionVersion, 6);
    EXPECT_TRUE(s.waylandDisplay);
    EXPECT_FALSE(s.x11Display);
    EXPECT_EQ(s.swaySocket, kSway);
    EXPECT_EQ(s.hyprlandInstance, QStringLiteral("sig"));
    EXPECT_EQ(s.runtimeDir, QStringLiteral("/run/user/7"));
    EXPECT_EQ(s.screenNames, QStringList{QStringLiteral("eDP-1")});
    // No bus connection is given, so the session is described as having no bus even with every
    // variable set.
    EXPECT_FALSE(s.sessionBus);
}

TEST(SessionEnvironment, NoBackendSaysWhereThePictureIs)
{
    // A default description chooses no backend; the setter then reports Unsupported, and its text
    // must give the picture's full path, non-ASCII names included.
    SessionDescription nothing;
    std::unique_ptr<WallpaperSetter> setter = createWallpaperSetter(nothing);
    const QString path = QStringLiteral("/home/利用者/ヴェルノア/WallPaper.bmp");
    const WallpaperResult result = applyAndWait(*setter, path);
    EXPECT_EQ(result.code, WallpaperOutcome::Unsupported);
    EXPECT_TRUE(texts::wallpaperFailure(result).contains(path))
        << texts::wallpaperFailure(result).toStdString();
}

TEST(SessionOnBus, SeesTheDesktopServicesAndThePortal)
{
    using namespace vernoa::test;
    PrivateBus bus;
    if (!bus.start())
        GTEST_SKIP() << bus.error().toStdString();
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    QDBusConnection sut = bus.connect(QStringLiteral("sut"));

    // Before plasmashell and the portal are there.
    SessionDescription before = describeSession(env, QStringLiteral("xcb"), {}, &sut);
    // Connected but with neither name owned yet: the bus is seen, the services are not.
    EXPECT_TRUE(before.sessionBus);
    EXPECT_FALSE(before.owns(QStringLiteral("org.kde.plasmashell")));
    EXPECT_FALSE(before.portalWallpaper);

    PeerThread shell(bus.address(), &FakePlasmaShell::create);
    PeerThread portal(bus.address(), &FakePortal::create);
    // Both peers register before the second description, so describeSession() must read the names
    // fresh from the bus.
    ASSERT_TRUE(shell.startPeer());
    ASSERT_TRUE(portal.startPeer());
    const SessionDescription after = describeSession(env, QStringLiteral("xcb"), {}, &sut);
    EXPECT_TRUE(after.owns(QStringLiteral("org.kde.plasmashell")));
    EXPECT_TRUE(after.portalWallpaper);
    // KDE_SESSION_VERSION 5 with plasmashell on the bus picks Plasma 5, and the setter made for it
    // persists across restarts.
    EXPECT_EQ(chooseWallpaperBackend(after), WallpaperBackend::Plasma5);
    std::unique_ptr<WallpaperSetter> setter = createWallpaperSetter(after, &sut);
    EXPECT_EQ(setter->backendName(), QStringLiteral("KDE Plasma"));
    EXPECT_TRUE(setter->persistsAcrossRestart());
}

TEST(SessionOnBus, APortalNameWithoutTheWallpaperInterfaceIsNoPortal)
{
    using namespace vernoa::test;
    PrivateBus bus;
    if (!bus.start())
        GTEST_SKIP() << bus.error().toStdString();
    // Owns the portal's name but exports no Wallpaper interface (a portal without a backend
    // for it).
    PeerThread bare(bus.address(), [](QDBusConnection& c) -> QObject* {
        auto* o = new QObject;
        c.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), o);
        return c.registerService(QStringLiteral("org.freedesktop.portal.Desktop")) ? o : nullptr;
    });
    ASSERT_TRUE(bare.startPeer());
    QDBusConnection sut = bus.connect(QStringLiteral("sut"));
    // With an empty environment and a Wayland platform, owning the name is not enough: with no
    // usable portal the choice is None.
    const SessionDescription s = describeSession({}, QStringLiteral("wayland"), {}, &sut);
    EXPECT_TRUE(s.owns(QStringLiteral("org.freedesktop.portal.Desktop")));
    EXPECT_FALSE(s.portalWallpaper);
    EXPECT_EQ(chooseWallpaperBackend(s), WallpaperBackend::None);
}

} // namespace
} // namespace vernoa

TEST(SessionOnBus, TheDescriptionIsKeptUntilADesktopServiceComesOrGoes)
{
    using namespace vernoa;
    using namespace vernoa::test;
    PrivateBus bus;
    if (!bus.start())
        GTEST_SKIP() << bus.error().toStdString();
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    QDBusConnection sut = bus.connect(QStringLiteral("sut"));
    // The watch keeps the description from the function and, as the counts below show, runs it
    // again only after a bus name change.
    SessionWatch watch([&] { return describeSession(env, QStringLiteral("xcb"), {}, &sut); }, sut);

    EXPECT_FALSE(watch.current().owns(QStringLiteral("org.kde.plasmashell")));
    watch.current();
    watch.current();
    EXPECT_EQ(watch.descriptions(), 1); // every change in between asks the bus nothing

    // plasmashell starts after the program: the next change sees it.
    PeerThread shell(bus.address(), &FakePlasmaShell::create);
    ASSERT_TRUE(shell.startPeer());
    QElapsedTimer waited;
    waited.start();
    // The change reaches the watch only through the event loop, so events are processed in 20 ms
    // slices for up to 2 s until the watch has described the session again.
    while (!watch.current().owns(QStringLiteral("org.kde.plasmashell")) && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(watch.current().owns(QStringLiteral("org.kde.plasmashell")));
    // Exactly one new description for the one service that appeared, however many times current()
    // was polled in the loop.
    EXPECT_EQ(watch.descriptions(), 2);
}
