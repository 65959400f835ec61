// plasmashell and pcmanfm-qt on a private bus: what they receive, what their scripts and
// calls do, and that a picture rewritten under the same name is shown every time.

#include "FakePeers.h"
#include "support/LiveTools.h"

#include "platform/linux/PcmanfmWallpaperSetter.h"
#include "platform/linux/PlasmaWallpaperSetter.h"
#include "platform/linux/WallpaperAlias.h"
#include "texts/WallpaperTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vernoa {
namespace {

using namespace vernoa::test;

quint64 inodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// Writes the file the way the program does: a temporary file renamed over the old one.
void writeAtomically(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    ASSERT_TRUE(file.commit());
}

class PeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bus = std::make_unique<PrivateBus>();
        if (!m_bus->start())
            GTEST_SKIP() << m_bus->error().toStdString();
        m_sut = m_bus->connect(QStringLiteral("sut"));
        ASSERT_TRUE(m_dir.isValid());
    }

    // A program folder whose name no receiver may misread.
    QString imageIn(const QString& folderName)
    {
        const QString folder = m_dir.filePath(folderName);
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder + QStringLiteral("/WallPaper.bmp");
    }

    std::unique_ptr<PrivateBus> m_bus;
    QDBusConnection m_sut{QString()};
    QTemporaryDir m_dir;
};

class PlasmaTest : public PeerTest
{
};

TEST_F(PlasmaTest, ScriptPutsEveryDesktopOnThePictureWhateverTheFileName)
{
    PeerThread peer(m_bus->address(), &FakePlasmaShell::create);
    ASSERT_TRUE(peer.startPeer());
    auto* shell = static_cast<FakePlasmaShell*>(peer.peer());
    PlasmaWallpaperSetter setter(PlasmaWallpaperSetter::PathMode::Fixed, m_sut);

    const QStringList folders = {
        QStringLiteral("plain"),           QStringLiteral("it's \"quoted\" \\ back"),
        QStringLiteral("'); evil(); ('"),  QStringLiteral("\"); evil(); (\""),
        QStringLiteral("line\nbreak"),     QStringLiteral("sep\u2028arator\u2029"),
        QStringLiteral("壁紙 ヴェルノア"), QStringLiteral("#?%&$(x)"),
    };
    for (const QString& folder : folders) {
        const QString image = imageIn(folder);
        writeAtomically(image, "BM");
        const WallpaperResult result = applyAndWait(setter, image);
        ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
        EXPECT_TRUE(result.persistent);

        const FakePlasmaShell::Run run = shell->runs().constLast();
        SCOPED_TRACE(run.script.toStdString());
        EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
        EXPECT_EQ(run.evilCalls, 0);
        EXPECT_EQ(run.output, QStringLiteral("2"));
        ASSERT_EQ(run.desktops.size(), 2);
        for (const QJsonValue& d : run.desktops) {
            const QJsonObject desktop = d.toObject();
            EXPECT_EQ(desktop.value(QLatin1String("plugin")).toString(),
                      QStringLiteral("org.kde.image"));
            const QJsonObject config = desktop.value(QLatin1String("config")).toObject();
            EXPECT_EQ(config.size(), 2);
            const QString url =
                config.value(QLatin1String("Wallpaper/org.kde.image/General/Image")).toString();
            // Plasma reads the URL back to this very file.
            EXPECT_EQ(QUrl(url).toLocalFile(), image) << url.toStdString();
            EXPECT_TRUE(url.startsWith(QLatin1String("file:///")));
            EXPECT_EQ(
                config.value(QLatin1String("Wallpaper/org.kde.image/General/FillMode")).toInt(), 2);
        }
    }
}

TEST_F(PlasmaTest, Plasma5GetsANewPathWithTheNewContentEveryTime)
{
    PeerThread peer(m_bus->address(), &FakePlasmaShell::create);
    ASSERT_TRUE(peer.startPeer());
    auto* shell = static_cast<FakePlasmaShell*>(peer.peer());
    PlasmaWallpaperSetter setter(PlasmaWallpaperSetter::PathMode::Alternating, m_sut);
    const QString image = imageIn(QStringLiteral("ヴェルノア"));

    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        writeAtomically(image, QByteArray("picture ") + QByteArray::number(i));
        const WallpaperResult result = applyAndWait(setter, image);
        ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
        const QJsonObject config =
            shell->runs().constLast().desktops.at(0).toObject().value("config").toObject();
        const QString path =
            QUrl(config.value(QLatin1String("Wallpaper/org.kde.image/General/Image")).toString())
                .toLocalFile();
        shown << path;
        // The path Plasma now stores is this very content, and stays until the next change.
        EXPECT_EQ(inodeOf(path), inodeOf(image));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("picture ") + QByteArray::number(i));
        // Only the alias in use is left next to the picture.
        const QStringList left = QDir(QFileInfo(image).path()).entryList(QDir::Files);
        EXPECT_EQ(left, (QStringList{QStringLiteral("WallPaper.bmp"), QFileInfo(path).fileName()}))
            << left.join(QLatin1Char(',')).toStdString();
    }
    // Each call names a path different from the one before, so Plasma 5 redraws.
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_NE(shown[i], shown[i - 1]);
    EXPECT_EQ(shown[0], WallpaperAlias::aliasPath(image, 0));
    EXPECT_EQ(shown[1], WallpaperAlias::aliasPath(image, 1));
    EXPECT_EQ(shown[2], shown[0]);
}

// With several monitors each desktop shows its own screen's canvas, found by the screen's
// geometry, whatever number Plasma gives the screen; Plasma 5 gets a fresh path for each.
TEST_F(PlasmaTest, EachDesktopGetsItsScreensCanvas)
{
    PeerThread peer(m_bus->address(), &FakePlasmaShell::create);
    ASSERT_TRUE(peer.startPeer());
    auto* shell = static_cast<FakePlasmaShell*>(peer.peer());
    WallpaperFiles files;
    files.primary = imageIn(QStringLiteral("'); evil(); (' %20"));
    const QString other = QFileInfo(files.primary).path() + QStringLiteral("/WallPaper@HDMI-1.bmp");
    files.monitors = {{QStringLiteral("DP-1"), {0, 0, 1920, 1080}, files.primary},
                      {QStringLiteral("HDMI-1"), {1920, 0, 1280, 1024}, other}};
    files.spanned = QFileInfo(files.primary).path() + QStringLiteral("/WallPaper-spanned.bmp");
    files.desk = {0, 0, 3200, 1080};
    writeAtomically(files.primary, "primary");
    writeAtomically(other, "other");

    for (const auto mode :
         {PlasmaWallpaperSetter::PathMode::Fixed, PlasmaWallpaperSetter::PathMode::Alternating}) {
        PlasmaWallpaperSetter setter(mode, m_sut);
        WallpaperResult result;
        setter.applyFiles(files, [&](const WallpaperResult& r) { result = r; });
        ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
        const FakePlasmaShell::Run run = shell->runs().constLast();
        SCOPED_TRACE(run.script.toStdString());
        EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
        EXPECT_EQ(run.evilCalls, 0);
        ASSERT_EQ(run.desktops.size(), 2);
        // Plasma's screen 0 is the monitor on the right: the second canvas.
        const QString expected[] = {other, files.primary};
        for (int i = 0; i < 2; ++i) {
            const QJsonObject config = run.desktops.at(i).toObject().value("config").toObject();
            const QString path =
                QUrl(
                    config.value(QLatin1String("Wallpaper/org.kde.image/General/Image")).toString())
                    .toLocalFile();
            EXPECT_EQ(inodeOf(path), inodeOf(expected[i])) << i << " " << path.toStdString();
            if (mode == PlasmaWallpaperSetter::PathMode::Fixed)
                EXPECT_EQ(path, expected[i]);
            else
                EXPECT_NE(path, expected[i]);
            EXPECT_EQ(
                config.value(QLatin1String("Wallpaper/org.kde.image/General/FillMode")).toInt(), 2);
        }
    }
}

// On Wayland Plasma's screens are in logical pixels: a screen at scale 2 is half the size of
// its canvas, and the screens right of it start further left than their canvases. Each screen
// still gets its own canvas, by its place from the left.
TEST_F(PlasmaTest, ScaledScreensGetTheirCanvasesByTheirPlace)
{
    PeerThread peer(m_bus->address(), &FakePlasmaShell::create);
    ASSERT_TRUE(peer.startPeer());
    auto* shell = static_cast<FakePlasmaShell*>(peer.peer());
    // Plasma's screen 1 is 0,0 1920x1080 (logical; 3840x2160 at scale 2), screen 0 right of it.
    WallpaperFiles files;
    files.primary = imageIn(QStringLiteral("scaled"));
    const QString other = QFileInfo(files.primary).path() + QStringLiteral("/WallPaper@DP-2.bmp");
    files.monitors = {{QStringLiteral("DP-1"), {0, 0, 3840, 2160}, files.primary},
                      {QStringLiteral("DP-2"), {3840, 0, 1280, 1024}, other}};
    writeAtomically(files.primary, "primary");
    writeAtomically(other, "other");

    PlasmaWallpaperSetter setter(PlasmaWallpaperSetter::PathMode::Fixed, m_sut);
    WallpaperResult result;
    setter.applyFiles(files, [&](const WallpaperResult& r) { result = r; });
    ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
    const FakePlasmaShell::Run run = shell->runs().constLast();
    EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    ASSERT_EQ(run.desktops.size(), 2);
    const QString expected[] = {other, files.primary};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject config = run.desktops.at(i).toObject().value("config").toObject();
        EXPECT_EQ(
            QUrl(config.value(QLatin1String("Wallpaper/org.kde.image/General/Image")).toString())
                .toLocalFile(),
            expected[i])
            << i;
    }
}

TEST_F(PlasmaTest, LockedWidgetsAreReportedWithPlasmasReason)
{
    PeerThread peer(m_bus->address(), &FakePlasmaShell::create);
    ASSERT_TRUE(peer.startPeer());
    static_cast<FakePlasmaShell*>(peer.peer())->refuseWith(QStringLiteral("Widgets are locked"));
    PlasmaWallpaperSetter setter(PlasmaWallpaperSetter::PathMode::Alternating, m_sut);
    const QString image = imageIn(QStringLiteral("locked"));
    writeAtomically(image, "BM");
    const WallpaperResult result = applyAndWait(setter, image);
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_TRUE(texts::wallpaperFailure(result).contains(QLatin1String("Widgets are locked")))
        << texts::wallpaperFailure(result).toStdString();
    // The alias made for the refused call is gone again.
    EXPECT_FALSE(QFile::exists(WallpaperAlias::aliasPath(image, 0)));
}

TEST_F(PlasmaTest, NoPlasmaShellOnTheBusIsAFailureNotASuccess)
{
    PlasmaWallpaperSetter setter(PlasmaWallpaperSetter::PathMode::Fixed, m_sut);
    const QString image = imageIn(QStringLiteral("none"));
    writeAtomically(image, "BM");
    const WallpaperResult result = applyAndWait(setter, image);
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_FALSE(texts::wallpaperFailure(result).isEmpty());
}

class PcmanfmTest : public PeerTest
{
};

TEST_F(PcmanfmTest, EveryChangeIsRedrawnFromTheCurrentFile)
{
    PeerThread peer(m_bus->address(), &FakePcmanfm::create);
    ASSERT_TRUE(peer.startPeer());
    auto* fm = static_cast<FakePcmanfm*>(peer.peer());
    PcmanfmWallpaperSetter setter(m_sut);
    const QString image = imageIn(QStringLiteral("it's a \"name\"\nwith 壁紙"));

    for (int i = 0; i < 3; ++i) {
        writeAtomically(image, QByteArray("content ") + QByteArray::number(i));
        const WallpaperResult result = applyAndWait(setter, image);
        ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
        // pcmanfm-qt forgets the mode when it restarts: the program applies it again.
        EXPECT_FALSE(result.persistent);
    }
    const QList<FakePcmanfm::Call> calls = fm->calls();
    ASSERT_EQ(calls.size(), 3);
    for (int i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(calls[i].redrawn);
        EXPECT_TRUE(calls[i].showsPicture);
        EXPECT_EQ(calls[i].mode, QStringLiteral("stretch"));
        EXPECT_EQ(calls[i].content, QByteArray("content ") + QByteArray::number(i));
        EXPECT_EQ(QFileInfo(calls[i].path).path(), QFileInfo(image).path());
        EXPECT_NE(calls[i].path, image);
    }
    // The last one is a hard link of the current file, not a copy.
    EXPECT_EQ(calls.last().inode, inodeOf(image));
    EXPECT_EQ(calls[0].path, calls[2].path);
    EXPECT_NE(calls[0].path, calls[1].path);
}

TEST_F(PcmanfmTest, WithoutPcmanfmTheFailureIsReported)
{
    PcmanfmWallpaperSetter setter(m_sut);
    const QString image = imageIn(QStringLiteral("plain"));
    writeAtomically(image, "BM");
    const WallpaperResult result = applyAndWait(setter, image);
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_FALSE(QFile::exists(WallpaperAlias::aliasPath(image, 0)));
    EXPECT_FALSE(QFile::exists(WallpaperAlias::aliasPath(image, 1)));
}

} // namespace
} // namespace vernoa
