// Xfce's backdrop settings in a real xfconfd, started by a private bus on demand.

#include "support/LiveTools.h"

#include "platform/linux/XfconfWallpaperSetter.h"
#include "texts/WallpaperTexts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vernoa {
namespace {

using namespace vernoa::test;

class XfconfTest : public ::testing::Test
{
protected:
    // A missing xfconfd or a bus that will not start skips the test instead of failing it, so
    // machines without Xfce still run the rest of the suite.
    void SetUp() override
    {
        if (findTool(QStringLiteral("xfconfd")).isEmpty())
            GTEST_SKIP() << "xfconfd is not installed (Debian package xfconf)";
        ASSERT_TRUE(m_home.isValid());
        // xfconfd is started by the bus and inherits this environment: its files go to the
        // temporary folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_CONFIG_DIRS is pointed into the temporary folder too, not only the user's config.
        // Without that, system-wide defaults could be read and /backdrop would not start empty.
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_home.filePath(QStringLiteral("xdg")));
        // Only org.xfce.Xfconf is listed, so it is the only name the bus can start when a call
        // arrives for it.
        m_bus = std::make_unique<PrivateBus>(QStringList{QStringLiteral("org.xfce.Xfconf")}, env);
        if (!m_bus->start())
            GTEST_SKIP() << m_bus->error().toStdString();
        m_sut = m_bus->connect(QStringLiteral("sut"));
        m_check = m_bus->connect(QStringLiteral("check"));
    }

    // Makes a blocking call to xfconf over m_check and returns either the reply or the error
    // message. Callers check the message type themselves.
    QDBusMessage call(const QString& method, const QVariantList& args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"),
                                                        QStringLiteral("/org/xfce/Xfconf"),
                                                        QStringLiteral("org.xfce.Xfconf"), method);
        m.setArguments(args);
        return m_check.call(m);
    }
    // SetProperty takes its value as a D-Bus variant, so the value is wrapped in QDBusVariant. The
    // ASSERT_EQ here only returns from this helper on failure; the calling test goes on, and its
    // later checks report the damage.
    void seed(const QString& channel, const QString& property, const QVariant& value)
    {
        const QDBusMessage r = call(QStringLiteral("SetProperty"),
                                    {channel, property, QVariant::fromValue(QDBusVariant(value))});
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    }
    // Returns every property of the xfce4-desktop channel under /backdrop as a flat map, keyed by
    // the full property path.
    QVariantMap backdrop()
    {
        const QDBusMessage r = call(QStringLiteral("GetAllProperties"),
                                    {QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop")});
        QVariantMap map;
        // An error reply, such as the one a fresh profile gives, leaves the map empty and is not
        // reported.
        if (r.type() == QDBusMessage::ReplyMessage)
            r.arguments().constFirst().value<QDBusArgument>() >> map;
        // The values arrive still wrapped as D-Bus variants. Unwrapping them lets the tests
        // compare against plain values, for example 5 against an int32 image-style.
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->canConvert<QDBusVariant>())
                *it = it->value<QDBusVariant>().variant();
        return map;
    }

    QTemporaryDir m_home;
    std::unique_ptr<PrivateBus> m_bus;
    // QDBusConnection has no default constructor. The empty name is a placeholder until SetUp
    // assigns the real connections.
    QDBusConnection m_sut{QString()};
    QDBusConnection m_check{QString()};
};

// With a workspace count of 2 and two screen names, the test expects 2 monitors × 2 workspaces × 2
// keys, which is 8 properties and no others.
TEST_F(XfconfTest, FreshProfileGetsEveryScreenAndWorkspace)
{
    // Nothing under /backdrop yet: xfconf answers PropertyNotFound.
    EXPECT_TRUE(backdrop().isEmpty());
    seed(QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count"), 2);
    // The file name holds an apostrophe, double quotes, non-ASCII characters and a newline. It
    // must reach xfconf byte for byte, with no quoting or escaping.
    const QString image = m_home.filePath(QStringLiteral("it's \"壁紙\"\nfolder/WallPaper.bmp"));

    // The screen names given here appear verbatim after "monitor" in the property paths.
    XfconfWallpaperSetter setter(m_sut, {QStringLiteral("HDMI-1"), QStringLiteral("eDP-1")});
    const WallpaperResult result = applyAndWait(setter, image);
    ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
    EXPECT_TRUE(result.persistent);

    QVariantMap expected;
    for (const char* monitor : {"HDMI-1", "eDP-1"}) {
        for (int w = 0; w < 2; ++w) {
            const QString prefix = QStringLiteral("/backdrop/screen0/monitor%1/workspace%2")
                                       .arg(QLatin1String(monitor))
                                       .arg(w);
            expected.insert(prefix + QStringLiteral("/last-image"), image);
            expected.insert(prefix + QStringLiteral("/image-style"), 5);
        }
    }
    const QVariantMap stored = backdrop();
    // Comparing the key lists as well as the values catches any extra property the setter wrote.
    EXPECT_EQ(stored.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_EQ(stored.value(it.key()), it.value()) << it.key().toStdString();
        // image-style must be an int32, as xfdesktop reads it.
        if (it.key().endsWith(QLatin1String("image-style"))) {
            EXPECT_EQ(stored.value(it.key()).metaType(), QMetaType::fromType<int>());
        }
    }
}

// The seeded backdrop is workspace3, although the workspace count is 1. Its existing image keys
// must be rewritten even outside that count, and its unrelated color-style must be left alone.
TEST_F(XfconfTest, ExistingBackdropsAreAllUpdatedAndOtherKeysKept)
{
    const QString old = QStringLiteral("/usr/share/backgrounds/xfce/xfce-blue.jpg");
    seed(QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count"), 1);
    seed(QStringLiteral("xfce4-desktop"),
         QStringLiteral("/backdrop/screen0/monitorVirtual-1/workspace3/last-image"), old);
    seed(QStringLiteral("xfce4-desktop"),
         QStringLiteral("/backdrop/screen0/monitorVirtual-1/workspace3/image-style"), 6);
    seed(QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop/screen0/monitor0/image-path"),
         old);
    seed(QStringLiteral("xfce4-desktop"),
         QStringLiteral("/backdrop/screen0/monitorVirtual-1/workspace3/color-style"), 1);
    const QString image = m_home.filePath(QStringLiteral("WallPaper.bmp"));

    XfconfWallpaperSetter setter(m_sut, {QStringLiteral("screen")});
    // The setter's result is checked through applyAndWait, and every later check depends on the
    // write having succeeded.
    ASSERT_TRUE(applyAndWait(setter, image).ok());
    // Twice: the same value again is accepted (xfdesktop reloads from the replaced file).
    ASSERT_TRUE(applyAndWait(setter, image).ok());

    const QVariantMap stored = backdrop();
    const QString v1 = QStringLiteral("/backdrop/screen0/monitorVirtual-1/workspace3/");
    const QString scr = QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/");
    EXPECT_EQ(stored.value(v1 + QStringLiteral("last-image")), image);
    EXPECT_EQ(stored.value(v1 + QStringLiteral("image-style")), 5);
    EXPECT_EQ(stored.value(v1 + QStringLiteral("color-style")), 1);
    EXPECT_EQ(stored.value(QStringLiteral("/backdrop/screen0/monitor0/image-path")), image);
    EXPECT_EQ(stored.value(scr + QStringLiteral("last-image")), image);
    EXPECT_EQ(stored.value(scr + QStringLiteral("image-style")), 5);
    // The 6 properties are the 3 seeded under Virtual-1/workspace3, the seeded monitor0
    // image-path, and the 2 new keys for "screen"/workspace0.
    EXPECT_EQ(stored.size(), 6);
}

// With several monitors each monitor's backdrops get its own canvas; backdrops of monitors that
// are not connected now keep showing the primary's.
TEST_F(XfconfTest, EachMonitorGetsItsOwnCanvas)
{
    const QString old = QStringLiteral("/usr/share/backgrounds/xfce/xfce-blue.jpg");
    seed(QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count"), 2);
    seed(QStringLiteral("xfce4-desktop"),
         QStringLiteral("/backdrop/screen0/monitorHDMI2/workspace1/last-image"), old);
    seed(QStringLiteral("xfce4-desktop"),
         QStringLiteral("/backdrop/screen0/monitorGone-3/workspace0/last-image"), old);
    seed(QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop/screen0/monitor0/image-path"),
         old);
    WallpaperFiles files;
    files.primary = m_home.filePath(QStringLiteral("WallPaper.bmp"));
    const QString other = m_home.filePath(QStringLiteral("WallPaper@HDMI_2.bmp"));
    // "HDMI 2" sits to the right of DP-1 on the desk. The rows below expect its key as "HDMI2",
    // without the space, so the seeded monitorHDMI2 backdrops receive its canvas.
    files.monitors = {{QStringLiteral("DP-1"), {0, 0, 1920, 1080}, files.primary},
                      {QStringLiteral("HDMI 2"), {1920, 0, 1280, 1024}, other}};
    files.spanned = m_home.filePath(QStringLiteral("WallPaper-spanned.bmp"));

    XfconfWallpaperSetter setter(m_sut, {QStringLiteral("DP-1")});
    WallpaperResult result;
    // The result is read straight after applyFiles with no event loop. The test therefore relies
    // on the callback having run before applyFiles returns.
    setter.applyFiles(files, [&](const WallpaperResult& r) { result = r; });
    ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();

    const QVariantMap stored = backdrop();
    const struct
    {
        const char* monitor;
        int workspace;
        QString image;
    } rows[] = {{"DP-1", 0, files.primary},
                {"DP-1", 1, files.primary},
                {"HDMI2", 0, other},
                {"HDMI2", 1, other},
                {"Gone-3", 0, files.primary}};
    // Gone-3 had only workspace0 seeded and is checked only there. Its backdrop is updated to the
    // primary canvas, but no workspace1 is expected for it.
    for (const auto& row : rows) {
        const QString prefix = QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/")
                                   .arg(QLatin1String(row.monitor))
                                   .arg(row.workspace);
        EXPECT_EQ(stored.value(prefix + QStringLiteral("last-image")), row.image)
            << prefix.toStdString();
        EXPECT_EQ(stored.value(prefix + QStringLiteral("image-style")), 5) << prefix.toStdString();
    }
    EXPECT_EQ(stored.value(QStringLiteral("/backdrop/screen0/monitor0/image-path")), files.primary);
    // 5 rows of last-image and image-style, plus the monitor0 image-path, give 11 properties;
    // Gone-3/workspace1 must not exist.
    EXPECT_EQ(stored.size(), 2 * 5 + 1);
}

// The setter gets no screen names and a bus with no service it can start. The test expects a
// Failed result with a non-empty message, not a hang or an Applied result.
TEST_F(XfconfTest, NoXfconfOnTheBusIsAFailure)
{
    // A bus on which nothing can be started: an Xfce session whose xfconfd is gone.
    PrivateBus empty;
    ASSERT_TRUE(empty.start()) << empty.error().toStdString();
    XfconfWallpaperSetter setter(empty.connect(QStringLiteral("sut")), {});
    const WallpaperResult result = applyAndWait(setter, QStringLiteral("/x/WallPaper.bmp"));
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_FALSE(texts::wallpaperFailure(result).isEmpty());
}

} // namespace
} // namespace vernoa
