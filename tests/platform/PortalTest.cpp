// The desktop portal's Wallpaper interface, and falling back to it, on a private bus.

#include "FakePeers.h"
#include "support/LiveTools.h"

#include "platform/FallbackWallpaperSetter.h"
#include "platform/linux/PortalWallpaperSetter.h"
#include "texts/WallpaperTexts.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace vernoa {
namespace {

using namespace vernoa::test;

// Each test gets its own private session bus, a connection on it for the code under test, and a
// temporary picture file whose bytes the fake portal must receive intact.
class PortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bus = std::make_unique<PrivateBus>();
        if (!m_bus->start())
            GTEST_SKIP() << m_bus->error().toStdString();
        m_sut = m_bus->connect(QStringLiteral("sut"));
        ASSERT_TRUE(m_dir.isValid());
        // The name mixes non-ASCII text, an apostrophe, double quotes and a line feed, so the
        // setter has to cope with a path that quoting or line-based formats would mangle.
        m_image = m_dir.filePath(QStringLiteral("壁紙's \"dir\"\nWallPaper.bmp"));
        QFile f(m_image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The char conversion wraps and gives a varied pattern: i = 300 gives 2100 + 1 = 2101,
        // which stores 2101 mod 256 = 53.
        for (int i = 0; i < 70000; ++i) // more than one pipe buffer
            m_content += char(i * 7 + i / 256);
        f.write(m_content);
    }

    std::unique_ptr<PrivateBus> m_bus;
    // QDBusConnection has no default constructor, so the member starts from an empty name and
    // SetUp assigns the real connection.
    QDBusConnection m_sut{QString()};
    QTemporaryDir m_dir;
    QString m_image;
    QByteArray m_content;
};

// One fake portal serves all rows, so its calls pile up: after row n (counting from 0) it holds n
// + 1 calls, and the newest is the one checked.
TEST_F(PortalTest, SendsTheFilesBytesWithTheOptionsAndReportsTheAnswer)
{
    PeerThread peer(m_bus->address(), &FakePortal::create);
    ASSERT_TRUE(peer.startPeer());
    auto* portal = static_cast<FakePortal*>(peer.peer());
    PortalWallpaperSetter setter(m_sut);

    struct Row
    {
        uint response;
        bool ownHandle;
        WallpaperOutcome expected;
    };
    // Response 0 is the only one expected to apply the picture; the own-handle rows repeat a
    // success and a failure with the portal choosing its request path.
    const Row rows[] = {
        {0, false, WallpaperOutcome::Applied},
        {1, false, WallpaperOutcome::Failed},
        {2, false, WallpaperOutcome::Failed},
        {0, true, WallpaperOutcome::Applied}, // a portal that picks its own request path
        {2, true, WallpaperOutcome::Failed},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(n);
        portal->setResponse(row.response);
        portal->setUseOwnHandle(row.ownHandle);
        const WallpaperResult result = applyAndWait(setter, m_image);
        EXPECT_EQ(result.code, row.expected) << texts::wallpaperFailure(result).toStdString();
        EXPECT_EQ(texts::wallpaperFailure(result).isEmpty(),
                  row.expected == WallpaperOutcome::Applied);
        // The portal result counts as persistent whether or not it applied.
        EXPECT_TRUE(result.persistent);

        const QList<FakePortal::Call> calls = portal->calls();
        ASSERT_EQ(calls.size(), ++n);
        const FakePortal::Call& call = calls.last();
        EXPECT_EQ(call.content, m_content);
        EXPECT_EQ(call.parentWindow, QString());
        // The call must come over the code under test's own connection, whose unique name is its
        // base service.
        EXPECT_EQ(call.sender, m_sut.baseService());
        EXPECT_EQ(call.options.value(QStringLiteral("show-preview")), QVariant(false));
        EXPECT_EQ(call.options.value(QStringLiteral("set-on")),
                  QVariant(QStringLiteral("background")));
        const QString token = call.options.value(QStringLiteral("handle_token")).toString();
        EXPECT_TRUE(token.startsWith(QLatin1String("vernoa"))) << token.toStdString();
        // No options beyond the three checked above.
        EXPECT_EQ(call.options.size(), 3);
    }
    // A new token every time, so answers to different requests never mix.
    const QList<FakePortal::Call> calls = portal->calls();
    EXPECT_NE(calls[0].options.value(QStringLiteral("handle_token")),
              calls[1].options.value(QStringLiteral("handle_token")));
}

// Nothing owns the portal name on this bus, so the call itself fails, and the result must still
// carry a reason.
TEST_F(PortalTest, NoPortalOnTheBusIsAFailure)
{
    PortalWallpaperSetter setter(m_sut);
    const WallpaperResult result = applyAndWait(setter, m_image);
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_FALSE(texts::wallpaperFailure(result).isEmpty());
}

// A desktop backend that answers as told.
class ScriptedSetter : public WallpaperSetter
{
public:
    explicit ScriptedSetter(WallpaperResult result) : m_result(std::move(result)) {}
    QString backendName() const override { return m_result.backend; }
    bool persistsAcrossRestart() const override { return m_result.persistent; }
    // Records the path and calls back at once, before apply() returns to its caller.
    void apply(const QString& imagePath, Completion done) override
    {
        paths << imagePath;
        done(m_result);
    }
    void applyFiles(const WallpaperFiles& files, Completion done) override
    {
        spannedPaths << files.spanned;
        done(m_result);
    }
    QStringList paths;
    QStringList spannedPaths; // what applyFiles() was given

private:
    WallpaperResult m_result;
};

TEST_F(PortalTest, PortalStepsInOnlyWhenTheDesktopsOwnWayFails)
{
    PeerThread peer(m_bus->address(), &FakePortal::create);
    ASSERT_TRUE(peer.startPeer());
    auto* portal = static_cast<FakePortal*>(peer.peer());

    struct Row
    {
        WallpaperResult primary;
        uint portalResponse;
        int portalCalls;
        WallpaperOutcome expected;
        bool reasonMentionsBoth;
    };
    // Traced by row: GNOME applied, so the portal is never asked; GNOME failing or MATE
    // unsupported each bring one portal call that succeeds; KDE refused with portal response 2
    // fails, and the reason carries both texts.
    const Row rows[] = {
        {WallpaperResult::applied(QStringLiteral("GNOME"), true), 0, 0, WallpaperOutcome::Applied,
         false},
        {WallpaperResult::failed(
             QStringLiteral("GNOME"), WallpaperFailure::KeyNotStored,
             {QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri")}),
         0, 1, WallpaperOutcome::Applied, false},
        {WallpaperResult::unsupported(QStringLiteral("MATE"), WallpaperFailure::SchemaMissing,
                                      {QStringLiteral("org.mate.background")}),
         0, 1, WallpaperOutcome::Applied, false},
        {WallpaperResult::failed(QStringLiteral("KDE"), WallpaperFailure::PlasmaRefused, {},
                                 QStringLiteral("Widgets are locked")),
         2, 1, WallpaperOutcome::Failed, true},
    };
    // A running total, since the same portal keeps its calls across all rows.
    int expectedCalls = 0;
    for (const Row& row : rows) {
        portal->setResponse(row.portalResponse);
        auto primary = std::make_unique<ScriptedSetter>(row.primary);
        ScriptedSetter* primaryPtr = primary.get();
        FallbackWallpaperSetter setter(std::move(primary),
                                       std::make_unique<PortalWallpaperSetter>(m_sut));
        const WallpaperResult result = applyAndWait(setter, m_image);
        expectedCalls += row.portalCalls;
        EXPECT_EQ(result.code, row.expected) << texts::wallpaperFailure(result).toStdString();
        // The desktop's own setter is always tried first with the picture, whatever happens after.
        EXPECT_EQ(primaryPtr->paths, QStringList{m_image});
        EXPECT_EQ(portal->calls().size(), expectedCalls);
        if (row.reasonMentionsBoth) {
            // The desktop's own reason first, then the portal's.
            EXPECT_TRUE(
                texts::wallpaperFailure(result).startsWith(texts::wallpaperFailure(row.primary)))
                << texts::wallpaperFailure(result).toStdString();
            // More than one character longer than the desktop's text alone, so the portal's reason
            // was appended and not just a separator.
            EXPECT_GT(texts::wallpaperFailure(result).size(),
                      texts::wallpaperFailure(row.primary).size() + 1);
            // The combined failure is reported under the desktop's backend name, not the portal's.
            EXPECT_EQ(result.backend, row.primary.backend);
        }
    }
}

// Every monitor's canvas goes to the desktop's own way as such; the portal, which sets one
// picture, gets the primary's canvas only when that failed.
TEST_F(PortalTest, EveryMonitorsCanvasGoesToTheDesktopAndThePrimarysToThePortal)
{
    PeerThread peer(m_bus->address(), &FakePortal::create);
    ASSERT_TRUE(peer.startPeer());
    auto* portal = static_cast<FakePortal*>(peer.peer());
    portal->setResponse(0);
    WallpaperFiles files;
    files.primary = m_image;
    files.monitors = {{QStringLiteral("DP-1"), {0, 0, 800, 600}, m_image},
                      {QStringLiteral("HDMI-1"), {800, 0, 640, 480}, m_dir.filePath("other.bmp")}};
    files.spanned = m_dir.filePath(QStringLiteral("WallPaper-spanned.bmp"));
    const WallpaperResult rows[] = {
        WallpaperResult::applied(QStringLiteral("GNOME"), true),
        WallpaperResult::failed(
            QStringLiteral("GNOME"), WallpaperFailure::KeyNotStored,
            {QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri")}),
    };
    int portalCalls = 0;
    for (const WallpaperResult& first : rows) {
        auto primary = std::make_unique<ScriptedSetter>(first);
        ScriptedSetter* primaryPtr = primary.get();
        FallbackWallpaperSetter setter(std::move(primary),
                                       std::make_unique<PortalWallpaperSetter>(m_sut));
        // ScriptedSetter calls back before applyFiles() returns, and a quit() before exec() does
        // not stop a later exec(), so the loop runs only if no result has come yet.
        std::optional<WallpaperResult> result;
        QEventLoop loop;
        setter.applyFiles(files, [&](const WallpaperResult& r) {
            result = r;
            loop.quit();
        });
        if (!result)
            loop.exec();
        ASSERT_TRUE(result && result->ok()) << texts::wallpaperFailure(*result).toStdString();
        EXPECT_EQ(primaryPtr->spannedPaths, QStringList{files.spanned});
        // Only applyFiles() reached the primary; it was never called through apply() with a single
        // path.
        EXPECT_TRUE(primaryPtr->paths.isEmpty());
        // Only a failed desktop setter brings a portal call: none for the first row, one for the
        // second.
        portalCalls += first.ok() ? 0 : 1;
        ASSERT_EQ(portal->calls().size(), portalCalls);
        if (!first.ok()) {
            // The portal receives the primary monitor's picture, the file whose bytes SetUp wrote.
            EXPECT_EQ(portal->calls().constLast().content, m_content);
        }
    }
}

} // namespace
} // namespace vernoa
