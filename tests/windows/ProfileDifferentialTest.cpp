// Vernoa's INI code against the real profile functions of Windows (here: Wine's kernel32):
// the same operations run through vernoa::IniDocument and through GetPrivateProfileStringA /
// WritePrivateProfileStringA, and the values read and the bytes of the file must be the same.
//
// Compared: files in the format the profile functions write themselves (CRLF, no blank lines,
// key=value, sections in write order) and the reads of hand-made files by the reading rules,
// in code page 932 with Shift_JIS whose trail bytes are '\', '[' and ']'.
//
// Not compared, because Wine is no stand-in for Windows there:
//  - rewriting a hand-edited file: Wine re-parses and rewrites the whole file (blank lines and
//    blanks around '=' go, comments move, CR or LF line ends become CRLF, bytes invalid in the
//    code page become "・"), Windows keeps the other lines;
//  - a UTF-8 byte order mark (Wine reads the file as UTF-8, Windows does not recognise it);
//  - empty section or key names (Windows reads the "[]" section with the W function, and crashes
//    on writes; Wine differs), keys before the first section;
//  - answers only Wine has given: non-ASCII case folding, a section that appears twice, lines
//    starting with ';' readable by name, quotes combined with a short buffer.
// Not compared, because Vernoa differs on purpose (ProfileDeliberateDifferences below checks that
// the profile functions still read what Vernoa writes):
//  - it keeps every line it does not write byte for byte, LF files stay LF, and a last line
//    without a line end keeps having none;
//  - values are not cut at 1023 bytes (the size of the reader's buffer, not of the file);
//  - a value with outer blanks or an outer pair of quotes is written quoted, so it reads back as
//    it was written instead of losing them;
//  - line breaks and NUL in values, and names that are empty, hold '=' or start with ';' or '['
//    are refused instead of breaking the file;
//  - UTF-16 without a byte order mark is read and written as UTF-16 (the profile functions tell
//    UTF-16 by its mark alone and take such a file for text in the code page);
//  - deleting keys or sections and GetPrivateProfileInt: Vernoa has no such operation.
#include "WineTestFiles.h"
#include "common/AnsiCodec.h"
#include "common/IniDocument.h"
#include "platform/AnsiCodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vernoa {

// So a failing comparison names the result instead of printing its bytes.
void PrintTo(IniDocument::WriteResult result, std::ostream* os)
{
    static const char* const names[] = {"Ok", "Unchanged", "InvalidName", "InvalidValue",
                                        "NotRepresentable"};
    *os << names[static_cast<int>(result)];
}

} // namespace vernoa

namespace {

using namespace std::string_literals;
using vernoa::IniDocument;
using LineEnd = IniDocument::LineEnd;
using WriteResult = IniDocument::WriteResult;

// The default handed to GetPrivateProfileStringA, and what stands for "no such key" in Vernoa.
constexpr const char* kMissing = "<missing>";

// One step: a write when `value` is set, otherwise a read.
struct Op
{
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

Op readOp(std::string section, std::string key)
{
    return {std::move(section), std::move(key), std::nullopt};
}

Op writeOp(std::string section, std::string key, std::string value)
{
    return {std::move(section), std::move(key), std::move(value)};
}

// What came out: the values read (in the code page's bytes) and the file afterwards.
struct Outcome
{
    std::vector<std::string> reads;
    bool fileExists = false;
    std::string bytes;
};

std::string apiRead(const std::string& file, const std::string& section, const std::string& key,
                    DWORD bufferSize = 1024)
{
    std::vector<char> buffer(bufferSize);
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), kMissing,
                                                  buffer.data(), bufferSize, file.c_str());
    return std::string(buffer.data(), length);
}

bool apiWrite(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value)
{
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
           FALSE;
}

void apiFlush(const std::string& file)
{
    // Documented: all NULL makes the functions write out what they hold for the file.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
}

class ProfileFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 932u) << "run under LC_ALL=ja_JP.UTF-8 so Wine uses code page 932";
    }

    // Text of the tables (UTF-8) in the ANSI code page, as a Japanese Windows program has it.
    std::string ansi(std::string_view utf8) const
    {
        const auto bytes = codec.fromUtf8(utf8);
        if (!bytes)
            ADD_FAILURE() << "not in code page 932: " << utf8;
        return bytes.value_or(std::string());
    }

    // A file name never used before in this process: the profile functions keep a parsed copy
    // of a file they have seen.
    std::string freshFile() { return folder.file("profile" + std::to_string(++m_files) + ".ini"); }

    Outcome runApi(const std::optional<std::string>& initial, const std::vector<Op>& ops)
    {
        const std::string file = freshFile();
        if (initial)
            vernoa::test::writeBytes(file, *initial);
        Outcome out;
        for (const Op& op : ops) {
            if (op.value)
                EXPECT_TRUE(apiWrite(file, ansi(op.section), ansi(op.key), ansi(*op.value)))
                    << op.section << "/" << op.key << ": error " << GetLastError();
            else
                out.reads.push_back(apiRead(file, ansi(op.section), ansi(op.key)));
        }
        apiFlush(file);
        out.fileExists = vernoa::test::fileExists(file);
        out.bytes = vernoa::test::readBytes(file);
        return out;
    }

    Outcome runVernoa(const std::optional<std::string>& initial, const std::vector<Op>& ops)
    {
        IniDocument doc = initial ? IniDocument::parse(*initial, LineEnd::CrLf, &codec)
                                  : IniDocument(LineEnd::CrLf, &codec);
        Outcome out;
        out.fileExists = initial.has_value();
        for (const Op& op : ops) {
            if (op.value) {
                const WriteResult result = doc.setValue(op.section, op.key, *op.value);
                EXPECT_TRUE(result == WriteResult::Ok || result == WriteResult::Unchanged)
                    << op.section << "/" << op.key << " refused";
                out.fileExists = out.fileExists || result == WriteResult::Ok;
            } else {
                const auto value = doc.value(op.section, op.key);
                out.reads.push_back(value ? ansi(*value) : std::string(kMissing));
            }
        }
        if (out.fileExists)
            out.bytes = doc.bytes();
        return out;
    }

    const vernoa::AnsiCodec& codec = vernoa::ansiCodePage();
    vernoa::test::TempFolder folder;

private:
    int m_files = 0;
};

struct DiffCase
{
    const char* what;
    std::optional<std::string> file; // UTF-8 text, stored in code page 932; none: no file
    std::vector<Op> ops;
};

TEST_F(ProfileFunctions, VernoaReadsAndWritesLikeTheProfileFunctions)
{
    const std::vector<DiffCase> cases = {
        {"a new file: sections and keys in the order written",
         std::nullopt,
         {writeOp("Main", "Interval", "30"), writeOp("Main", "Folder", "C:\\Pictures"),
          writeOp("Other", "Key", "val"), writeOp("Main", "Last", "1"), readOp("main", "INTERVAL"),
          readOp("OTHER", "key"), readOp("Main", "Nothing"), readOp("Nowhere", "Key")}},
        {"an existing key is replaced where it stands; the file's spelling of names is kept",
         "[Settings]\r\nInterval=30\r\nMode=1\r\n[Other]\r\nInterval=5\r\n",
         {writeOp("SETTINGS", "INTERVAL", "45"), writeOp("settings", "mode", "2"),
          readOp("Settings", "Interval"), readOp("Other", "Interval")}},
        {"writing the value already there leaves the file as it is",
         "[S]\r\nkey=same\r\nx=1\r\n",
         {writeOp("S", "KEY", "same"), readOp("s", "Key")}},
        {"new keys go to the end of their section, new sections to the end of the file",
         "[A]\r\na=1\r\n[B]\r\nb=1\r\n[C]\r\nc=1\r\n",
         {writeOp("A", "a2", "2"), writeOp("B", "b2", "2"), writeOp("D", "d", "1"),
          writeOp("A", "a3", "3"), readOp("A", "a3"), readOp("D", "d")}},
        {"an empty value is written as 'key=' and reads as empty, not as the default",
         std::nullopt,
         {writeOp("Main", "Empty", ""), writeOp("Main", "Full", "x"), writeOp("Main", "Full", ""),
          readOp("Main", "Empty"), readOp("Main", "Full")}},
        {"value text is stored verbatim",
         std::nullopt,
         {writeOp("V", "eq", "a=b"), writeOp("V", "semi", "x;y ; z"), writeOp("V", "lead", ";v"),
          writeOp("V", "brackets", "[T]"), writeOp("V", "path", "C:\\Users\\me\\Pictures\\"),
          writeOp("V", "inner", "a  b\t c"), writeOp("V", "hash", "#1"),
          writeOp("V", "quotes", "say \"hi\" now"), writeOp("V", "color", "-2147483647"),
          readOp("V", "eq"), readOp("V", "semi"), readOp("V", "lead"), readOp("V", "brackets"),
          readOp("V", "path"), readOp("V", "inner"), readOp("V", "hash"), readOp("V", "quotes"),
          readOp("V", "color")}},
        {"Shift_JIS names and values whose trail bytes are '\\', '[' and ']'",
         std::nullopt,
         {writeOp("設定", "フォルダ", "C:\\画像\\表示"), writeOp("ゾーン", "ソ", "ソース\\ソ"),
          writeOp("設定", "表示", "予定表"), writeOp("ゾーン", "キーゾ", "]ゾ[ー"),
          writeOp("設定", "ホットキー", "テンキーEnter"), readOp("設定", "フォルダ"),
          readOp("ゾーン", "ソ"), readOp("設定", "表示"), readOp("ゾーン", "キーゾ"),
          readOp("設定", "ホットキー"), readOp("設定", "ソ"), readOp("ゾ", "ソ")}},
        {"a Shift_JIS file in the profile format is edited in place",
         "[設定]\r\nフォルダ=C:\\画像\\表示\r\nキー=テンキーEnter\r\n[ゾーン]\r\nソ=1\r\n",
         {writeOp("設定", "フォルダ", "D:\\写真\\予定表"), writeOp("設定", "新しい", "ヴェルノア"),
          writeOp("ゾーン", "ソ", "2"), writeOp("表", "ソ", "ゾ"), readOp("設定", "フォルダ"),
          readOp("設定", "キー"), readOp("設定", "新しい"), readOp("ゾーン", "ソ"),
          readOp("表", "ソ")}},
        {"a file without a final line end gets one before a new key",
         "[S]\r\na=1",
         {writeOp("S", "b", "2"), readOp("S", "a"), readOp("S", "b")}},
        {"a hand-made file read by the reading rules",
         "; comment\r\n  [ Sec ]  \r\n  key1 = value1  \r\nkey2\t=\tvalue2\t\r\n"
         "key3=  inner  spaces  kept  \r\nk=first\r\nK=second\r\ndq=\"double\"\r\n"
         "sq='single'\r\nsp=\"  padded  \"\r\nhalf=\"unbalanced\r\nmixed=\"a'\r\nempty=\r\n"
         "noequals\r\n#hash=3\r\nsemi=v ; not a comment\r\nnul=ab\0cd\r\nz=\x1a"
         "1\x1a\r\n"s,
         {readOp("Sec", "key1"), readOp("SEC", "KEY2"), readOp("sec", "key3"), readOp("Sec", "k"),
          readOp("Sec", "dq"), readOp("Sec", "sq"), readOp("Sec", "sp"), readOp("Sec", "half"),
          readOp("Sec", "mixed"), readOp("Sec", "empty"), readOp("Sec", "noequals"),
          readOp("Sec", "#hash"), readOp("Sec", "semi"), readOp("Sec", "nul"), readOp("Sec", "z")}},
        {"a '[' line without ']' is no header: the keys after it stay in the section before",
         "[Main]\r\nA=1\r\n[HotKey\r\nKey=F12\r\nT=[x]\r\n",
         {readOp("Main", "A"), readOp("Main", "Key"), readOp("Main", "T"), readOp("HotKey", "Key"),
          writeOp("Main", "Key", "F11"), writeOp("HotKey", "Key", "F10"), readOp("Main", "Key"),
          readOp("HotKey", "Key")}},
        {"a '[' line without ']' before any section: its section is written at the end",
         "[Main\r\nWallDir=C:\\x\r\n",
         {readOp("Main", "WallDir"), writeOp("Main", "WallDir", "C:\\y"),
          readOp("Main", "WallDir")}},
        {"a '[' line without ']' holding '=' is a key",
         "[S]\r\n[A=1\r\nb=2\r\n",
         {readOp("S", "[A"), readOp("S", "b"), readOp("A=1", "b"), readOp("A", "b")}},
        {"LF line ends", "[S]\na=1\nb=2\n", {readOp("S", "a"), readOp("S", "b")}},
        {"CR line ends", "[S]\ra=1\rb=2\r", {readOp("S", "a"), readOp("S", "b")}},
        {"mixed line ends",
         "[S]\r\na=1\nb=2\rc=3\n\r",
         {readOp("S", "a"), readOp("S", "b"), readOp("S", "c")}},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> initial =
            c.file ? std::optional<std::string>(ansi(*c.file)) : std::nullopt;
        const Outcome api = runApi(initial, c.ops);
        const Outcome vernoa = runVernoa(initial, c.ops);
        ASSERT_EQ(vernoa.reads.size(), api.reads.size());
        for (std::size_t i = 0; i < api.reads.size(); ++i)
            EXPECT_EQ(vernoa.reads[i], api.reads[i]) << "read " << i;
        EXPECT_EQ(vernoa.fileExists, api.fileExists);
        EXPECT_EQ(vernoa.bytes, api.bytes);
    }
}

// ---------------------------------------------------------------------------------------------
// Unicode profile files: UTF-16 with a byte order mark. The profile functions read them (the A
// functions in the ANSI code page) and keep them UTF-16 when they write.

std::string utf16File(std::string_view utf8, bool bigEndian)
{
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t unit : wide) {
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

TEST_F(ProfileFunctions, Utf16FilesAreReadAndWrittenLikeTheProfileFunctionsDo)
{
    const std::string text =
        "[Main]\r\nWallDir=C:\\画像\\表示\r\nAlign=2\r\n[HotKey]\r\nKey=F12\r\n";
    const std::vector<Op> ops = {
        readOp("Main", "WallDir"),
        readOp("main", "ALIGN"),
        readOp("HotKey", "Key"),
        readOp("Main", "Nothing"),
        writeOp("Main", "Align", "3"),
        writeOp("Main", "WallDir", "D:\\写真\\ソ"),
        writeOp("HotKey", "Ctrl", "1"),
        writeOp("Position", "Top", "1935"),
        writeOp("Main", "ChangeTimer", "10"),
        readOp("Main", "WallDir"),
        readOp("HotKey", "Ctrl"),
        readOp("Position", "Top"),
    };
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "UTF-16BE" : "UTF-16LE");
        const std::string initial = utf16File(text, bigEndian);
        const Outcome api = runApi(initial, ops);
        const Outcome vernoa = runVernoa(initial, ops);
        ASSERT_EQ(vernoa.reads.size(), api.reads.size());
        for (std::size_t i = 0; i < api.reads.size(); ++i)
            EXPECT_EQ(vernoa.reads[i], api.reads[i]) << "read " << i;
        EXPECT_EQ(vernoa.bytes, api.bytes);
        EXPECT_EQ(api.bytes.substr(0, 2), initial.substr(0, 2));
    }
}

// ---------------------------------------------------------------------------------------------
// The settings file: the 21 settings with their sections and names, in the order the program
// writes them when it ends (the program's settings table).

struct SettingName
{
    const char* section;
    const char* key;
};

constexpr std::array<SettingName, 21> kSettings{{
    {"Main", "WallDir"},      {"Main", "NowWallPaper"}, {"Main", "ChangeTimer"},
    {"Main", "ChangeOnRun"},  {"Main", "ChangeOnExit"}, {"Main", "EnableTimer"},
    {"Main", "ChangeMode"},   {"Main", "Align"},        {"Main", "SaveAspect"},
    {"Main", "NewBackColor"}, {"Main", "BackColor"},    {"Auto", "Size"},
    {"Auto", "LargeMode"},    {"Auto", "SmallMode"},    {"Position", "Top"},
    {"Position", "Left"},     {"HotKey", "Key"},        {"HotKey", "Ctrl"},
    {"HotKey", "Alt"},        {"HotKey", "Shift"},      {"HotKey", "Enabled"},
}};

struct SettingValues
{
    const char* what;
    std::array<std::string, 21> values;
};

// The first shut-down writes the defaults (an empty folder, the desktop colour, the centred
// window's place); a user's settings; and a Japanese user's, with Shift_JIS trail bytes.
const std::vector<SettingValues> kAsciiSettings = {
    {"defaults", {"",   "-1", "10", "0",    "0",    "0",   "1", "1", "1", "0", "-2147483647",
                  "35", "3",  "2",  "2295", "4320", "F12", "1", "0", "0", "0"}},
    {"a user's settings",
     {"C:\\Users\\me\\Pictures\\Wallpapers",
      "12",
      "999",
      "1",
      "1",
      "1",
      "3",
      "4",
      "0",
      "1",
      "16711680",
      "100",
      "1",
      "3",
      "-120",
      "7680.5",
      "PageDown",
      "1",
      "1",
      "1",
      "1"}},
};
const SettingValues kJapaneseSettings = {"a Japanese user's settings",
                                         {"D:\\写真\\壁紙\\表示用ソ",
                                          "0",
                                          "5",
                                          "1",
                                          "0",
                                          "1",
                                          "2",
                                          "2",
                                          "1",
                                          "0",
                                          "255",
                                          "50",
                                          "2",
                                          "1",
                                          "1500",
                                          "3000",
                                          "テンキーEnter",
                                          "0",
                                          "1",
                                          "0",
                                          "1"}};

TEST_F(ProfileFunctions, ReadTheSettingsFileVernoaWrites)
{
    struct Flavour
    {
        const char* what;
        LineEnd lineEnd;
        const vernoa::AnsiCodec* codec;
    };
    // On Linux Vernoa writes UTF-8 with LF line ends, on Windows the ANSI code page with CRLF.
    const std::vector<Flavour> flavours = {{"as on Linux", LineEnd::Lf, nullptr},
                                           {"as on Windows", LineEnd::CrLf, &codec}};
    std::vector<std::pair<const Flavour*, const SettingValues*>> runs;
    for (const Flavour& f : flavours) {
        for (const SettingValues& v : kAsciiSettings)
            runs.emplace_back(&f, &v);
    }
    runs.emplace_back(&flavours[1], &kJapaneseSettings);

    for (const auto& [flavour, settings] : runs) {
        SCOPED_TRACE(std::string(flavour->what) + ", " + settings->what);
        IniDocument doc(flavour->lineEnd, flavour->codec);
        for (std::size_t i = 0; i < kSettings.size(); ++i)
            ASSERT_EQ(doc.setValue(kSettings[i].section, kSettings[i].key, settings->values[i]),
                      WriteResult::Ok);
        const std::string file = freshFile();
        vernoa::test::writeBytes(file, doc.bytes());
        for (std::size_t i = 0; i < kSettings.size(); ++i) {
            EXPECT_EQ(apiRead(file, kSettings[i].section, kSettings[i].key),
                      ansi(settings->values[i]))
                << kSettings[i].section << "/" << kSettings[i].key;
        }

        if (flavour->codec) {
            // The same writes through the profile functions make the same file.
            const std::string apiFile = freshFile();
            for (std::size_t i = 0; i < kSettings.size(); ++i)
                ASSERT_TRUE(apiWrite(apiFile, kSettings[i].section, kSettings[i].key,
                                     ansi(settings->values[i])));
            apiFlush(apiFile);
            EXPECT_EQ(doc.bytes(), vernoa::test::readBytes(apiFile));
        }
    }
}

TEST_F(ProfileFunctions, VernoaReadsTheSettingsFileTheProfileFunctionsWrite)
{
    std::vector<const SettingValues*> sets;
    for (const SettingValues& v : kAsciiSettings)
        sets.push_back(&v);
    sets.push_back(&kJapaneseSettings);

    for (const SettingValues* settings : sets) {
        SCOPED_TRACE(settings->what);
        const std::string file = freshFile();
        for (std::size_t i = 0; i < kSettings.size(); ++i)
            ASSERT_TRUE(
                apiWrite(file, kSettings[i].section, kSettings[i].key, ansi(settings->values[i])));
        apiFlush(file);
        const std::string bytes = vernoa::test::readBytes(file);
        ASSERT_EQ(bytes.substr(0, 8), "[Main]\r\n");

        // As the settings file is opened: UTF-8 when the bytes are UTF-8, else the code page.
        const bool utf8 = vernoa::isValidUtf8(bytes);
        EXPECT_EQ(utf8, settings == &kJapaneseSettings ? false : true);
        const IniDocument doc = IniDocument::parse(bytes, LineEnd::Lf, utf8 ? nullptr : &codec);
        for (std::size_t i = 0; i < kSettings.size(); ++i) {
            EXPECT_EQ(doc.value(kSettings[i].section, kSettings[i].key),
                      std::optional<std::string>(settings->values[i]))
                << kSettings[i].section << "/" << kSettings[i].key;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Where Vernoa writes other bytes than the profile functions would, they still read its file
// with the values Vernoa means.

struct DeliberateCase
{
    const char* what;
    std::string file; // UTF-8 text, stored in code page 932
    std::vector<Op> writes;
    std::string expected; // Vernoa's file afterwards, UTF-8 text
    std::vector<Op> reads;
};

TEST_F(ProfileFunctions, ReadWhatVernoaWritesWhereItDiffersOnPurpose)
{
    const std::string longValue(2000, 'x');
    const std::vector<DeliberateCase> cases = {
        {"comments, blank lines and blanks of other lines are kept",
         "; Vernoa の設定\r\n[Main]\r\n  ChangeTimer = 10  \r\nMode  =  1\r\n\r\n; ホットキー\r\n"
         "[HotKey]\r\nKey=F12\r\n",
         {writeOp("Main", "ChangeTimer", "15"), writeOp("Main", "WallDir", "C:\\表示"),
          writeOp("HotKey", "Ctrl", "1")},
         "; Vernoa の設定\r\n[Main]\r\nChangeTimer=15\r\nMode  =  1\r\nWallDir=C:\\表示\r\n\r\n"
         "; ホットキー\r\n[HotKey]\r\nKey=F12\r\nCtrl=1\r\n",
         {readOp("Main", "ChangeTimer"), readOp("Main", "Mode"), readOp("Main", "WallDir"),
          readOp("HotKey", "Key"), readOp("HotKey", "Ctrl")}},
        {"an LF file stays LF",
         "[Main]\nA=1\n",
         {writeOp("Main", "B", "2"), writeOp("Other", "C", "3")},
         "[Main]\nA=1\nB=2\n[Other]\nC=3\n",
         {readOp("Main", "A"), readOp("Main", "B"), readOp("Other", "C")}},
        {"a last line without a line end keeps having none",
         "[S]\r\na=1",
         {writeOp("S", "a", "2")},
         "[S]\r\na=2",
         {readOp("S", "a")}},
        {"outer blanks and outer quote pairs are quoted, so they read back",
         "",
         {writeOp("S", "lead", "  x"), writeOp("S", "trail", "y  "), writeOp("S", "dq", "\"q\""),
          writeOp("S", "sq", "'s'"), writeOp("S", "pair", "\"a\"b\"")},
         "[S]\r\nlead=\"  x\"\r\ntrail=\"y  "
         "\"\r\ndq=\"\"q\"\"\r\nsq=\"'s'\"\r\npair=\"\"a\"b\"\"\r\n",
         {readOp("S", "lead"), readOp("S", "trail"), readOp("S", "dq"), readOp("S", "sq"),
          readOp("S", "pair")}},
    };
    for (const DeliberateCase& c : cases) {
        SCOPED_TRACE(c.what);
        IniDocument doc = IniDocument::parse(ansi(c.file), LineEnd::CrLf, &codec);
        for (const Op& op : c.writes)
            ASSERT_EQ(doc.setValue(op.section, op.key, *op.value), WriteResult::Ok);
        EXPECT_EQ(doc.bytes(), ansi(c.expected));

        const std::string file = freshFile();
        vernoa::test::writeBytes(file, doc.bytes());
        for (const Op& op : c.reads) {
            const auto meant = doc.value(op.section, op.key);
            ASSERT_TRUE(meant.has_value()) << op.key;
            EXPECT_EQ(apiRead(file, ansi(op.section), ansi(op.key)), ansi(*meant))
                << op.section << "/" << op.key;
        }
    }

    // A value longer than the reader's usual 1024-byte buffer is stored whole; a reader with a
    // buffer large enough gets all of it back.
    IniDocument doc(LineEnd::CrLf, &codec);
    ASSERT_EQ(doc.setValue("S", "long", longValue), WriteResult::Ok);
    const std::string file = freshFile();
    vernoa::test::writeBytes(file, doc.bytes());
    EXPECT_EQ(doc.value("S", "long"), std::optional<std::string>(longValue));
    EXPECT_EQ(apiRead(file, "S", "long", 4096), longValue);
    EXPECT_EQ(apiRead(file, "S", "long").size(), 1023u);
}

} // namespace
