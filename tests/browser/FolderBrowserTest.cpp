#include "browser/FolderBrowser.h"
#include "platform/NativeFiles.h"
#include "support/FakeVolumes.h"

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
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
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
    QString error;
    EXPECT_FALSE(browser.setFolder(dir.filePath("gone"), &error));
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
