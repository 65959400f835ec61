#include "core/IniSettingsFile.h"
#include "core/AppSettings.h"
#include "platform/AnsiCodePage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace vernoa;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(IniSettingsFile, AFileFromJapaneseWindowsReadsAndStaysShiftJis)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vernoa.ini");
    // "C:\壁紙\表示" in Shift_JIS: 表 ends in the byte '\'.
    const QByteArray sjis = "[Main]\r\nWallDir=C:\\\x95\xC7\x8E\x86\\\x95\x5C\x8E\xA6\r\n"
                            "[HotKey]\r\nKey=\x83\x5C\r\n";
    writeFile(path, sjis);
    IniSettingsFile file(path, &ansiCodePage());
    EXPECT_EQ(file.readSetting("Main", "WallDir", "x"), QStringLiteral("C:\\壁紙\\表示"));
    EXPECT_EQ(file.readSetting("HotKey", "Key", "x"), QStringLiteral("ソ"));

    ASSERT_TRUE(file.writeSetting("Main", "ChangeTimer", "5"));
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readFile(path), sjis.left(sjis.indexOf("[HotKey]")) + "ChangeTimer=5\r\n" +
                                  sjis.mid(sjis.indexOf("[HotKey]")));

    // A folder name Shift_JIS cannot hold turns the file into UTF-8, keeping every value.
    ASSERT_TRUE(file.writeSetting("Main", "WallDir", QStringLiteral("/home/me/写真😀")));
    ASSERT_TRUE(file.save());
    IniSettingsFile reread(path, &ansiCodePage());
    EXPECT_EQ(reread.readSetting("Main", "WallDir", "x"), QStringLiteral("/home/me/写真😀"));
    EXPECT_EQ(reread.readSetting("HotKey", "Key", "x"), QStringLiteral("ソ"));
    EXPECT_EQ(reread.readSetting("Main", "ChangeTimer", "x"), QStringLiteral("5"));
}

TEST(IniSettingsFile, ALineInAnotherEncodingIsReplacedNotWrittenAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vernoa.ini");
    // A UTF-8 file and an ASCII one, each with a value an editor wrote in another encoding.
    const QList<QByteArray> files = {
        "[Main]\nWallDir=/home/me/\xE5\x86\x99\xE7\x9C\x9F\n[Position]\nTop=19\x88"
        "5\nLeft=4320\n",
        "[Position]\r\nTop=19\x88"
        "5\r\nLeft=4320\r\n",
    };
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        writeFile(path, bytes);
        {
            IniSettingsFile file(path, &ansiCodePage());
            EXPECT_TRUE(file.readSetting("Position", "Top", "x").startsWith("19"));
            ASSERT_TRUE(file.writeSetting("Position", "Top", "1935"));
            ASSERT_TRUE(file.save());
        }
        const QByteArray written = readFile(path);
        EXPECT_EQ(written.count("Top="), 1);
        EXPECT_EQ(written, QByteArray(bytes).replace("19\x88"
                                                     "5",
                                                     "1935"));
        IniSettingsFile reread(path, &ansiCodePage());
        EXPECT_EQ(reread.readSetting("Position", "Top", "x"), "1935");
        if (bytes.startsWith("[Main]")) {
            EXPECT_EQ(reread.readSetting("Main", "WallDir", "x"), QStringLiteral("/home/me/写真"));
        }
    }
}

// With its byte order mark, or without one as some editors save "Unicode": either way the file
// is read, and written back in its own byte order, with a mark only where it had one.
TEST(IniSettingsFile, AUtf16FileIsReadAndStaysUtf16)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vernoa.ini");
    const QString text = QStringLiteral("[Main]\r\nWallDir=C:\\壁紙\r\nAlign=2\r\n");
    for (const bool withMark : {true, false}) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(withMark ? "with its mark, " : "without a mark, ") +
                         (bigEndian ? "big-endian" : "little-endian"));
            const auto encode = [bigEndian, withMark](const QString& t) {
                QByteArray out;
                if (withMark)
                    out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
                for (const QChar c : t) {
                    const char high = static_cast<char>(c.unicode() >> 8);
                    const char low = static_cast<char>(c.unicode() & 0xFF);
                    out += bigEndian ? high : low;
                    out += bigEndian ? low : high;
                }
                return out;
            };
            writeFile(path, encode(text));
            {
                IniSettingsFile file(path, &ansiCodePage());
                EXPECT_EQ(file.readSetting("Main", "Align", "1"), "2");
                EXPECT_EQ(file.readSetting("Main", "WallDir", "x"), QStringLiteral("C:\\壁紙"));
                ASSERT_TRUE(file.writeSetting("Main", "Align", "2"));
                ASSERT_TRUE(file.writeSetting("HotKey", "Key", QStringLiteral("テンキーEnter")));
                ASSERT_TRUE(file.save());
            }
            EXPECT_EQ(readFile(path),
                      encode(text + QStringLiteral("[HotKey]\r\nKey=テンキーEnter\r\n")));
        }
    }
}

TEST(IniSettingsFile, AValueThatWouldSplitItsLineIsRefusedAndReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vernoa.ini");
    IniSettingsFile file(path, &ansiCodePage());
    EXPECT_FALSE(file.writeSetting("Main", "WallDir", "/tmp/a\nEnabled=1"));
    EXPECT_TRUE(file.writeSetting("Main", "ChangeTimer", "10"));
    EXPECT_EQ(file.rejectedKeys(), QStringList{"Main/WallDir"});
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readFile(path), "[Main]\nChangeTimer=10\n");
}

TEST(IniSettingsFile, AFailedSaveIsReportedAndLosesNothing)
{
    QTemporaryDir dir;
    // The folder of the file is missing: nothing can be written.
    IniSettingsFile missingFolder(dir.filePath("gone/Vernoa.ini"), &ansiCodePage());
    missingFolder.writeSetting("Main", "ChangeTimer", "5");
    EXPECT_FALSE(missingFolder.save());
    EXPECT_FALSE(missingFolder.errorText().isEmpty());

    // The "folder" is a file.
    writeFile(dir.filePath("plain"), "x");
    IniSettingsFile notAFolder(dir.filePath("plain/Vernoa.ini"), &ansiCodePage());
    notAFolder.writeSetting("Main", "ChangeTimer", "5");
    EXPECT_FALSE(notAFolder.save());
    EXPECT_EQ(readFile(dir.filePath("plain")), "x");
}

TEST(IniSettingsFile, AFileThatCouldNotBeReadIsNeverOverwritten)
{
    QTemporaryDir dir;
    // A folder where the file should be cannot be read as settings (and must survive).
    ASSERT_TRUE(QDir(dir.path()).mkdir("Vernoa.ini"));
    IniSettingsFile file(dir.filePath("Vernoa.ini"), &ansiCodePage());
    EXPECT_EQ(file.readSetting("Main", "ChangeTimer", "10"), "10");
    file.writeSetting("Main", "ChangeTimer", "5");
    EXPECT_FALSE(file.save());
    EXPECT_TRUE(QFileInfo(dir.filePath("Vernoa.ini")).isDir());
}

// A save interrupted at any moment leaves the old file or the new one, never a part of one.
TEST(IniSettingsFile, KillingTheProcessDuringSavesNeverLeavesAPartialFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vernoa.ini");
    auto* random = QRandomGenerator::global();
    int killedWhileRunning = 0;
    for (int round = 0; round < 30; ++round) {
        QProcess saver;
        saver.start(QStringLiteral(VERNOA_SAVE_LOOP_EXE), {path});
        ASSERT_TRUE(saver.waitForStarted());
        ASSERT_TRUE(saver.waitForReadyRead(10000)); // it says when the first save is done
        QThread::usleep(random->bounded(20000));
        if (saver.state() == QProcess::Running)
            ++killedWhileRunning;
        ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
        saver.waitForFinished();

        IniSettingsFile file(path, &ansiCodePage());
        ASSERT_TRUE(file.existed());
        AppSettings::Defaults defaults;
        const AppSettings s = AppSettings::read(file, defaults);
        // Every key made it, the padding is whole, and the two copies of the counter agree.
        const QByteArray bytes = readFile(path);
        EXPECT_TRUE(bytes.endsWith("Enabled=0\n")) << round;
        EXPECT_EQ(s.wallDir.size(), 4000) << round;
        EXPECT_EQ(QString::number(s.nowWallPaper), s.changeTimer) << round;
    }
    EXPECT_GT(killedWhileRunning, 0);
}
