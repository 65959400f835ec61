#include "browser/FolderBrowser.h"
#include "platform/NativeFiles.h"
#include "support/FakeVolumes.h"
#include "texts/AppTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

TEST(FolderBrowser, ListsPicturesOfAnyLetterCaseInNameOrder)
{
    QTemporaryDir dir;
    for (const char* name : {"c.txt", "b.gif", "a.JPG", "B.bmp", "notes.jpeg", "d.Jpg", "e.png",
                             "sub.jpg.txt", ".hidden.jpg", "b.BMP"})
        touch(dir.filePath(name));
    QDir(dir.path()).mkdir("folder.jpg"); // a folder is not a picture
    EXPECT_EQ(FolderBrowser::listPictures(dir.path()),
              (QStringList{"a.JPG", "B.bmp", "b.BMP", "b.gif", "d.Jpg"}));
}

// A name of bytes that need not be UTF-8, written as the file system has it.
void writeRaw(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    const QByteArray path = NativeFiles::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toHex().constData();
    ASSERT_EQ(::write(fd, content.constData(), static_cast<size_t>(content.size())),
              content.size());
    ::close(fd);
}

TEST(FolderBrowser, NamesThatAreNotUtf8AreListedAndOpenAsTheFilesTheyName)
{
    QTemporaryDir dir;
    struct Case
    {
        QByteArray name; // as the file system has it
        QString shown;   // as the list holds it
    };
    const std::vector<Case> cases = {
        {"caf\xE9.jpg", QStringLiteral("caf") + QChar(0xDCE9) + QStringLiteral(".jpg")},
        {"\x83\x5C.bmp", QString(QChar(0xDC83)) + QStringLiteral("\\.bmp")},
        {"cut\xE3\x81.gif", QStringLiteral("cut") + QChar(0xDCE3) + QChar(0xDC81) + ".gif"},
        {"\xE5\x86\x99\xE7\x9C\x9F.jpg", QStringLiteral("写真.jpg")},
        {"plain.jpg", QStringLiteral("plain.jpg")},
    };
    for (const Case& c : cases)
        writeRaw(dir.path(), c.name, "content of " + c.name);
    // Neither a FIFO nor a folder is a picture, whatever its name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.jpg")).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.bmp");

    FakeVolumes volumes;
    FolderBrowser browser(volumes);
    ASSERT_TRUE(browser.setFolder(dir.path()));
    ASSERT_EQ(browser.count(), static_cast<int>(cases.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toHex().toStdString());
        const int index = static_cast<int>(browser.files().indexOf(c.shown));
        ASSERT_GE(index, 0);
        EXPECT_EQ(NativeFiles::encodeName(c.shown), c.name);
        EXPECT_EQ(NativeFiles::decodeName(c.name), c.shown);
        QFile file;
        ASSERT_TRUE(NativeFiles::openForReading(file, browser.filePath(index)));
        EXPECT_EQ(file.readAll(), "content of " + c.name);
        EXPECT_TRUE(NativeFiles::isRegularFile(browser.filePath(index)));
    }
    QFile fifo;
    EXPECT_FALSE(NativeFiles::openForReading(fifo, dir.filePath("pipe.jpg")));
    EXPECT_TRUE(NativeFiles::exists(dir.filePath("pipe.jpg")));
    EXPECT_FALSE(NativeFiles::isRegularFile(dir.filePath("pipe.jpg")));
}

// A folder of bytes that need not be UTF-8, made as the file system has it; its path as the
// browser holds it.
QString makeRawFolder(const QString& parent, const QByteArray& name)
{
    const QByteArray path = QFile::encodeName(parent) + '/' + name;
    EXPECT_EQ(::mkdir(path.constData(), 0755), 0) << path.toHex().constData();
    return NativeFiles::decodeName(path);
}

TEST(FolderBrowser, AFolderWhoseNameIsNotUtf8IsListedAndOpensWithItsPictures)
{
    QTemporaryDir dir;
    // "壁紙" in Shift_JIS, as an archive from Japanese Windows unpacks it; "café" in Latin-1.
    const QByteArray sjis = "\x95\xC7\x8E\x86";
    const QString wallpapers = makeRawFolder(dir.path(), sjis);
    const QString cafe = makeRawFolder(dir.path(), "caf\xE9");
    QDir(dir.path()).mkdir("plain");
    QDir(dir.path()).mkdir(".hidden");
    touch(dir.filePath("file.bmp"));
    writeRaw(wallpapers, "a.bmp", "picture");
    writeRaw(wallpapers, "notes.txt", "words");

    QStringList folders = NativeFiles::subfolders(dir.path());
    folders.sort();
    EXPECT_EQ(folders, (QStringList{NativeFiles::decodeName("caf\xE9"), "plain",
                                    NativeFiles::decodeName(sjis)}));
    for (const QString& folder : {wallpapers, cafe}) {
        EXPECT_TRUE(NativeFiles::isFolder(folder));
        EXPECT_TRUE(NativeFiles::canList(folder));
    }
    EXPECT_FALSE(NativeFiles::isFolder(dir.filePath("file.bmp")));
    EXPECT_FALSE(NativeFiles::isFolder(dir.filePath("gone")));
    // Shown as the file list shows such names: U+FFFD for each byte that is not text (0xC7 0x8E
    // happens to be a character of its own).
    EXPECT_EQ(NativeFiles::shownName(NativeFiles::decodeName(sjis)),
              QString(QChar(0xFFFD)) + QChar(0x01CE) + QChar(0xFFFD));
    EXPECT_EQ(NativeFiles::shownName(QStringLiteral("写真")), QStringLiteral("写真"));

    FakeVolumes volumes;
    volumes.list = {{"/", "/"}};
    FolderBrowser browser(volumes);
    FolderBrowser::Problem problem;
    ASSERT_TRUE(browser.setFolder(wallpapers, &problem))
        << texts::folderProblem(problem).toStdString();
    EXPECT_EQ(browser.folder(), wallpapers);
    EXPECT_EQ(browser.files(), QStringList{"a.bmp"});
    QFile picture;
    ASSERT_TRUE(NativeFiles::openForReading(picture, browser.filePath(0)));
    EXPECT_EQ(picture.readAll(), "picture");
    // Each drive keeps its folder, this one too.
    ASSERT_TRUE(browser.setFolder(dir.filePath("plain")));
    EXPECT_EQ(browser.setDrive("/"), FolderBrowser::DriveResult::Ok);
    EXPECT_EQ(browser.folder(), dir.filePath("plain"));
}

TEST(NativeFiles, APathIsStoredAsTextAndReadBackAsTheSamePath)
{
    struct Case
    {
        QByteArray bytes; // the path as the file system has it
        QString text;     // as a settings file holds it
    };
    const std::vector<Case> cases = {
        {"/home/user/pictures", "/home/user/pictures"},
        {"/home/user/\xE5\xA3\x81\xE7\xB4\x99", QStringLiteral("/home/user/壁紙")},
        {"/srv/100% wide", "/srv/100% wide"},
        // Bytes that are not text: a file URI, every byte beyond ASCII and '%' escaped.
        {"/srv/\x95\xC7\x8E\x86", "file:///srv/%95%C7%8E%86"},
        {"/srv/\xE5\xA3\x81/caf\xE9 & 100%", "file:///srv/%E5%A3%81/caf%E9%20&%20100%25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString path = NativeFiles::decodeName(c.bytes);
        EXPECT_EQ(NativeFiles::pathText(path), c.text);
        EXPECT_EQ(NativeFiles::pathFromText(c.text), path);
        EXPECT_EQ(NativeFiles::encodeName(NativeFiles::pathFromText(NativeFiles::pathText(path))),
                  c.bytes);
    }
    // A file URI written by another program, with its host; text that only looks like one.
    EXPECT_EQ(NativeFiles::pathFromText("file://localhost/srv/%95%C7"),
              NativeFiles::decodeName("/srv/\x95\xC7"));
    EXPECT_EQ(NativeFiles::pathFromText("FILE:///srv/a%20b"), "/srv/a b");
    EXPECT_EQ(NativeFiles::pathFromText("file://server/share"), "file://server/share");
    EXPECT_EQ(NativeFiles::pathFromText("file:notes"), "file:notes");
}

TEST(FolderBrowser, FolderChangesReloadTheList)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("pics");
    QDir(dir.path()).mkdir("empty");
    touch(dir.filePath("pics/a.JPG"));
    touch(dir.filePath("pics/b.gif"));
    touch(dir.filePath("pics/c.txt"));

    FakeVolumes volumes;
    volumes.list = {{"/", "/"}};
    FolderBrowser browser(volumes);
    ASSERT_TRUE(browser.setFolder(dir.filePath("pics")));
    EXPECT_EQ(browser.files(), (QStringList{"a.JPG", "b.gif"}));
    EXPECT_EQ(browser.filePath(1), dir.filePath("pics/b.gif"));
    EXPECT_EQ(browser.drive(), "/");

    ASSERT_TRUE(browser.setFolder(dir.filePath("empty")));
    EXPECT_EQ(browser.count(), 0);

    // A folder that is gone changes nothing and says so.
    FolderBrowser::Problem problem;
    EXPECT_FALSE(browser.setFolder(dir.filePath("gone"), &problem));
    const QString error = texts::folderProblem(problem);
    EXPECT_EQ(browser.folder(), dir.filePath("empty"));
    EXPECT_TRUE(error.contains("gone"));
}

TEST(FolderBrowser, EachDriveKeepsItsOwnFolder)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    QDir().mkpath(a + "/deep");
    QDir().mkpath(b);
    FakeVolumes volumes;
    volumes.list = {{a, "A"}, {b, "B"}};
    FolderBrowser browser(volumes);

    EXPECT_EQ(browser.setDrive(a), FolderBrowser::DriveResult::Ok);
    EXPECT_EQ(browser.folder(), a);
    ASSERT_TRUE(browser.setFolder(a + "/deep"));
    EXPECT_EQ(browser.setDrive(b), FolderBrowser::DriveResult::Ok);
    EXPECT_EQ(browser.folder(), b);
    EXPECT_EQ(browser.setDrive(a), FolderBrowser::DriveResult::Ok);
    EXPECT_EQ(browser.folder(), a + "/deep");

    volumes.notReady.insert(b);
    EXPECT_EQ(browser.setDrive(b), FolderBrowser::DriveResult::NotReady);
    EXPECT_EQ(browser.drive(), b);            // the drive list shows the new drive
    EXPECT_EQ(browser.folder(), a + "/deep"); // the folder stays
}

TEST(Volumes, OnlyVolumesAUserWouldRecognise)
{
    const struct
    {
        const char* type;
        const char* root;
        bool shown;
    } cases[] = {
        {"ext4", "/", true},
        {"overlay", "/", true},
        {"proc", "/proc", false},
        {"sysfs", "/sys", false},
        {"tmpfs", "/run", false},
        {"squashfs", "/snap/core/1", false},
        {"devtmpfs", "/dev", false},
        {"ext4", "/boot", false},
        {"cgroup2", "/sys/fs/cgroup", false},
        {"ext4", "/nonexistent-mount-point", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemVolumes::isUserVolume(c.type, c.root), c.shown) << c.type << " " << c.root;
    // The real machine has at least its root volume.
    const QList<Volume> mine = SystemVolumes().volumes();
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_EQ(volumeOf(mine, QDir::tempPath()).isEmpty(), false);
}

TEST(Volumes, TheVolumeOfAPathIsTheLongestRoot)
{
    const QList<Volume> v = {{"/", "/"}, {"/home", "/home"}, {"/media/me/USB", "USB"}};
    EXPECT_EQ(volumeOf(v, "/home/me/Pictures"), "/home");
    EXPECT_EQ(volumeOf(v, "/homework"), "/");
    EXPECT_EQ(volumeOf(v, "/media/me/USB"), "/media/me/USB");
    EXPECT_EQ(volumeOf(v, "/etc"), "/");
    EXPECT_EQ(volumeOf({{"C:/", "C:"}, {"D:/", "D:"}}, "D:/Pictures"), "D:/");
}
