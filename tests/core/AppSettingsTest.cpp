/*
 * Tests that AppSettings reads every key through a table of rows, each with its own default text,
 * and turns stored text into values. A stored value that fails validation is replaced by its
 * default, and keys are written back in table order. RecordingSettingsStore is an in-memory store
 * keyed "Section/Name" that also records the order of reads and writes, which is compared with
 * test::kSettingsOrder. The last two tests go through IniSettingsFile in a temporary folder and
 * compare the saved bytes exactly. Defaults supply the program folder and centring position that
 * several defaults are derived from.
 */
#include "core/AppSettings.h"
#include "core/IniSettingsFile.h"
#include "platform/AnsiCodePage.h"
#include "support/RecordingSettingsStore.h"
#include "support/SettingsOrder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vernoa;
using test::RecordingSettingsStore;

namespace {

// These feed the WallDir, Top and Left defaults, so 1935 and 2647 are what Top and Left read as
// whenever no usable value is stored.
AppSettings::Defaults someDefaults()
{
    AppSettings::Defaults d;
    d.programFolder = QStringLiteral("/opt/vernoa");
    d.centringTop = 1935;
    d.centringLeft = 2647;
    return d;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker text, so the byte comparison fails with a
    // readable mismatch rather than against empty output.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The path is in a fresh temporary folder, so no file exists and every field must come from its
// default: WallDir from programFolder, Top and Left from the centring values.
TEST(AppSettings, WithoutAFileEveryKeyHasItsDefault)
{
    QTemporaryDir dir;
    IniSettingsFile file(dir.filePath("Vernoa.ini"), &ansiCodePage());
    const AppSettings s = AppSettings::read(file, someDefaults());
    EXPECT_EQ(s.wallDir, "/opt/vernoa");
    EXPECT_EQ(s.nowWallPaper, -1);
    EXPECT_EQ(s.changeTimer, "10");
    EXPECT_EQ(s.changeOnRun, 0);
    EXPECT_EQ(s.changeOnExit, 0);
    EXPECT_EQ(s.enableTimer, 0);
    EXPECT_EQ(s.changeMode, ChangeOrder::Ascending);
    EXPECT_EQ(s.align, LayoutMode::Centre);
    EXPECT_EQ(s.saveAspect, 1);
    EXPECT_EQ(s.newBackColor, 0);
    EXPECT_EQ(s.backColor, kDefaultBackColor);
    EXPECT_EQ(s.size, 35);
    EXPECT_EQ(s.largeMode, SizeMode::Enlarge);
    EXPECT_EQ(s.smallMode, SizeMode::Tile);
    EXPECT_EQ(s.top, 1935);
    EXPECT_EQ(s.left, 2647);
    EXPECT_EQ(s.key, "F12");
    EXPECT_EQ(s.ctrl, 1);
    EXPECT_EQ(s.alt, 0);
    EXPECT_EQ(s.shift, 0);
    EXPECT_EQ(s.enabled, 0);
}

// Each case stores one text under the row's key and converts it with that row's default. Halves
// round to the even neighbour, so "2.5" gives 2 and "3.5" gives 4. A leading number is taken ("4
// pictures" gives 4), while "x2" and "" give 0. A number beyond the type's range gives the default
// instead of wrapping: 70000 gives 1 for ChangeMode, and 99999999999 gives the default colour.
TEST(AppSettings, StoredTextsConvertByTheNumberRules)
{
    const struct
    {
        SettingMember member;
        const char* stored;
        SettingValue expected;
        bool valid;
    } cases[] = {
        {&AppSettings::changeMode, "2.5", std::int16_t{2}, true},
        {&AppSettings::changeMode, "3.5", std::int16_t{4}, false},
        {&AppSettings::changeMode, "x2", std::int16_t{0}, false},
        {&AppSettings::changeMode, "70000", std::int16_t{1}, true}, // too big: the default
        {&AppSettings::align, "7", std::int16_t{7}, false},
        {&AppSettings::nowWallPaper, "-1", std::int16_t{-1}, true},
        {&AppSettings::nowWallPaper, "4 pictures", std::int16_t{4}, true},
        {&AppSettings::size, "101", std::int16_t{101}, false},
        {&AppSettings::size, "", std::int16_t{0}, true},
        {&AppSettings::enableTimer, "2", std::int16_t{2}, false},
        {&AppSettings::backColor, "-2147483647", std::int32_t{-2147483647}, true},
        {&AppSettings::backColor, "255", std::int32_t{255}, true},
        {&AppSettings::backColor, "99999999999", kDefaultBackColor.toSigned(), true},
        {&AppSettings::top, "1935.5", 1935.5, true},
        {&AppSettings::top, "-5", -5.0, true},
        {&AppSettings::top, "999999999999999999999999999999999999999999999", 1935.0, true},
        {&AppSettings::changeTimer, "2.5", QString("2.5"), true},
        {&AppSettings::key, "", QString(), false},
    };
    for (const auto& c : cases) {
        RecordingSettingsStore store;
        const SettingRow& row = settingRow(c.member);
        // Same "Section/Name" form as the places built from the table in the later tests.
        store.stored[QString(row.section) + "/" + row.name] = QString::fromUtf8(c.stored);
        // The default is passed as text, so an out-of-range stored value falls back by converting
        // that text.
        const SettingValue v =
            readSetting(store, row, AppSettings::defaultText(row, someDefaults()));
        EXPECT_EQ(v, c.expected) << row.name << "=" << c.stored;
        // Conversion never rejects a value: Align 7 still converts to 7. Only isValidSetting says
        // whether it is usable, and AppSettings::read then applies that judgement.
        EXPECT_EQ(isValidSetting(row, v), c.valid) << row.name << "=" << c.stored;
    }
}

// Positions are doubles stored as text. Whole numbers are written without a fraction, and large
// ones stay in plain digits (1e7 is written "10000000"). Reading that text back must give the
// identical double.
TEST(AppSettings, APositionReadsBackAsWritten)
{
    const struct
    {
        double position;
        const char* text;
    } cases[] = {
        {2647.5, "2647.5"},   {1935, "1935"},         {300000, "300000"},
        {-300000, "-300000"}, {12345678, "12345678"}, {1e7, "10000000"},
    };
    // Top and Left share one conversion rule, so both places run through every case.
    const std::pair<SettingMember, QString> places[] = {{&AppSettings::top, "Position/Top"},
                                                        {&AppSettings::left, "Position/Left"}};
    for (const auto& c : cases) {
        for (const auto& [member, place] : places) {
            SCOPED_TRACE(place.toStdString() + "=" + c.text);
            const SettingRow& row = settingRow(member);
            RecordingSettingsStore store;
            ASSERT_TRUE(writeSetting(store, row, c.position));
            EXPECT_EQ(store.stored.value(place).toStdString(), c.text);
            EXPECT_EQ(readSetting(store, row, AppSettings::defaultText(row, someDefaults())),
                      SettingValue(c.position));
        }
    }
}

TEST(AppSettings, ReadsAndWritesEveryKeyInTableOrder)
{
    RecordingSettingsStore store;
    // Reading and writing the defaults must touch every key exactly once, in the same order for
    // both, which is the table's order.
    AppSettings::read(store, someDefaults()).write(store);
    EXPECT_EQ(store.reads, test::kSettingsOrder);
    EXPECT_EQ(store.writes, test::kSettingsOrder);
}

// settingRow(member) must return the very row stored in the table, compared by address. The
// table's places, listed in order, must equal kSettingsOrder, so no two rows share a section and
// name.
TEST(AppSettings, EachMemberHasOneRowAndEachRowItsOwnPlaceInTheFile)
{
    QStringList places;
    for (const SettingRow& row : settingTable()) {
        EXPECT_EQ(&settingRow(row.member), &row) << row.name;
        places << QString(row.section) + "/" + row.name;
    }
    EXPECT_EQ(places, test::kSettingsOrder);
}

// Every default text, converted like stored text, must pass validation; otherwise falling back to
// a default could itself yield an unusable value.
TEST(AppSettings, EveryDefaultIsAValueTheProgramCanUse)
{
    for (const SettingRow& row : settingTable()) {
        const QString text = AppSettings::defaultText(row, someDefaults());
        EXPECT_TRUE(isValidSetting(row, convertSetting(row, text)))
            << row.name << "=" << text.toStdString();
    }
}

// Each stored text here is unusable: NowWallPaper below -1, flags of 2, 5 or -1, ChangeMode 4,
// Align and SmallMode 0, Size 101, LargeMode 7 and an empty Key. Every one of them reads as its
// default.
TEST(AppSettings, AStoredValueTheProgramCannotUseReadsAsItsDefault)
{
    RecordingSettingsStore store;
    store.stored = {
        {"Main/NowWallPaper", "-2"}, {"Main/ChangeOnRun", "2"}, {"Main/ChangeMode", "4"},
        {"Main/Align", "0"},         {"Main/SaveAspect", "-1"}, {"Auto/Size", "101"},
        {"Auto/LargeMode", "7"},     {"Auto/SmallMode", "0"},   {"HotKey/Key", ""},
        {"HotKey/Ctrl", "5"},        {"HotKey/Enabled", "1"},   {"Main/EnableTimer", "1"},
    };
    const AppSettings s = AppSettings::read(store, someDefaults());
    EXPECT_EQ(s.nowWallPaper, -1);
    EXPECT_FALSE(s.changeOnRun);
    EXPECT_EQ(s.changeMode, ChangeOrder::Ascending);
    EXPECT_EQ(s.align, LayoutMode::Centre);
    EXPECT_TRUE(s.saveAspect);
    EXPECT_EQ(s.size, 35);
    EXPECT_EQ(s.largeMode, SizeMode::Enlarge);
    EXPECT_EQ(s.smallMode, SizeMode::Tile);
    EXPECT_EQ(s.key, "F12");
    EXPECT_TRUE(s.ctrl);
    // The usable ones stay as stored.
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.enableTimer);
}

// Enums are written as plain numbers: Random 3, Automatic 4, SizeMode::Centre 1 and Enlarge 3.
// Flags are written as 1 and 0, and reading the store back gives Random again.
TEST(AppSettings, FlagsAndModesAreWrittenAsTheirNumbers)
{
    AppSettings s(someDefaults());
    s.changeOnRun = true;
    s.shift = true;
    s.ctrl = false;
    s.changeMode = ChangeOrder::Random;
    s.align = LayoutMode::Automatic;
    s.largeMode = SizeMode::Centre;
    s.smallMode = SizeMode::Enlarge;
    RecordingSettingsStore store;
    ASSERT_TRUE(s.write(store));
    EXPECT_EQ(store.stored.value("Main/ChangeOnRun"), "1");
    EXPECT_EQ(store.stored.value("HotKey/Shift"), "1");
    EXPECT_EQ(store.stored.value("HotKey/Ctrl"), "0");
    EXPECT_EQ(store.stored.value("Main/ChangeMode"), "3");
    EXPECT_EQ(store.stored.value("Main/Align"), "4");
    EXPECT_EQ(store.stored.value("Auto/LargeMode"), "1");
    EXPECT_EQ(store.stored.value("Auto/SmallMode"), "3");
    EXPECT_EQ(AppSettings::read(store, someDefaults()).changeMode, ChangeOrder::Random);
}

// With no file on disk, a read, write and save creates the file. Sections appear in the order
// their first key is written, each key once in table order, with "\n" endings. The default colour
// is written as the signed number -2147483647.
TEST(AppSettings, AFirstWriteMakesTheFileByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vernoa.ini");
    {
        // The file object is destroyed at the end of this block, before its bytes are read back.
        IniSettingsFile file(path, &ansiCodePage());
        AppSettings s = AppSettings::read(file, someDefaults());
        ASSERT_TRUE(s.write(file));
        ASSERT_TRUE(file.save()) << file.errorText().toStdString();
    }
    EXPECT_EQ(readFile(path).toStdString(), "[Main]\n"
                                            "WallDir=/opt/vernoa\n"
                                            "NowWallPaper=-1\n"
                                            "ChangeTimer=10\n"
                                            "ChangeOnRun=0\n"
                                            "ChangeOnExit=0\n"
                                            "EnableTimer=0\n"
                                            "ChangeMode=1\n"
                                            "Align=1\n"
                                            "SaveAspect=1\n"
                                            "NewBackColor=0\n"
                                            "BackColor=-2147483647\n"
                                            "[Auto]\n"
                                            "Size=35\n"
                                            "LargeMode=3\n"
                                            "SmallMode=2\n"
                                            "[Position]\n"
                                            "Top=1935\n"
                                            "Left=2647\n"
                                            "[HotKey]\n"
                                            "Key=F12\n"
                                            "Ctrl=1\n"
                                            "Alt=0\n"
                                            "Shift=0\n"
                                            "Enabled=0\n");
}

// The hand-edited file has comments, blank lines, spaces around "=", unknown keys and sections, a
// lower-case "key", CRLF endings and non-ASCII text. The expected output keeps all of that and
// changes only ChangeTimer's value in place. "key" is found regardless of case and keeps its
// spelling. Missing keys of an existing section go after its last key line but before the blank
// and comment lines that follow. Missing sections are appended at the end, and every new line uses
// CRLF.
TEST(AppSettings, AHandEditedFileKeepsEverythingButTheChangedValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vernoa.ini");
    const QByteArray edited = "; my wallpapers\r\n"
                              "[Main]\r\n"
                              "WallDir = /home/me/壁紙\r\n"
                              "\r\n"
                              "Favourite=yes\r\n"
                              "ChangeTimer=5\r\n"
                              "\r\n"
                              "; the hotkey\r\n"
                              "[HotKey]\r\n"
                              "key=F9\r\n"
                              "[Extra]\r\n"
                              "Anything = kept  \r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(edited);
    }
    IniSettingsFile file(path, &ansiCodePage());
    AppSettings s = AppSettings::read(file, someDefaults());
    EXPECT_EQ(s.wallDir, "/home/me/壁紙");
    EXPECT_EQ(s.key, "F9");
    // Only this value differs from what was read, so every other existing line should come back
    // byte for byte.
    s.changeTimer = QStringLiteral("15");
    ASSERT_TRUE(s.write(file));
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readFile(path).toStdString(), "; my wallpapers\r\n"
                                            "[Main]\r\n"
                                            "WallDir = /home/me/壁紙\r\n"
                                            "\r\n"
                                            "Favourite=yes\r\n"
                                            "ChangeTimer=15\r\n"
                                            "NowWallPaper=-1\r\n"
                                            "ChangeOnRun=0\r\n"
                                            "ChangeOnExit=0\r\n"
                                            "EnableTimer=0\r\n"
                                            "ChangeMode=1\r\n"
                                            "Align=1\r\n"
                                            "SaveAspect=1\r\n"
                                            "NewBackColor=0\r\n"
                                            "BackColor=-2147483647\r\n"
                                            "\r\n"
                                            "; the hotkey\r\n"
                                            "[HotKey]\r\n"
                                            "key=F9\r\n"
                                            "Ctrl=1\r\n"
                                            "Alt=0\r\n"
                                            "Shift=0\r\n"
                                            "Enabled=0\r\n"
                                            "[Extra]\r\n"
                                            "Anything = kept  \r\n"
                                            "[Auto]\r\n"
                                            "Size=35\r\n"
                                            "LargeMode=3\r\n"
                                            "SmallMode=2\r\n"
                                            "[Position]\r\n"
                                            "Top=1935\r\n"
                                            "Left=2647\r\n");
}
