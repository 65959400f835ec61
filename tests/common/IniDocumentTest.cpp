/*
 * Specifies IniDocument, which parses a profile-format file from its bytes, answers lookups by
 * section and key, and writes setValue edits back into those same bytes. Reads follow the profile
 * functions' rules: only ASCII letters fold case, blanks are trimmed, then a matching outer quote
 * pair is removed, the first duplicate wins, and ';' starts a comment only at the start of a line.
 * Writes rewrite only the line they touch, quote a value only where reading would otherwise change
 * it, and reject names and values the format cannot hold. A file may be 8-bit text, text in an
 * ANSI code page given as an AnsiCodec, or UTF-16 with or without a mark, and bytes() keeps the
 * encoding it was read in.
 */
#include "common/IniDocument.h"
#include "platform/AnsiCodePage.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vernoa {

// So a failing comparison names the result instead of printing its bytes.
void PrintTo(IniDocument::WriteResult result, std::ostream* os)
{
    // Every WriteResult enumerator has a case and there is no default, so a value outside them
    // prints nothing.
    switch (result) {
    case IniDocument::WriteResult::Ok:
        *os << "Ok";
        return;
    case IniDocument::WriteResult::Unchanged:
        *os << "Unchanged";
        return;
    case IniDocument::WriteResult::InvalidName:
        *os << "InvalidName";
        return;
    case IniDocument::WriteResult::InvalidValue:
        *os << "InvalidValue";
        return;
    case IniDocument::WriteResult::NotRepresentable:
        *os << "NotRepresentable";
        return;
    }
}

} // namespace vernoa

namespace {

using namespace std::string_literals;
using vernoa::IniDocument;
using Result = IniDocument::WriteResult;
using LineEnd = IniDocument::LineEnd;
using Text = std::optional<std::string>;

// One lookup: section and key in UTF-8 and the value expected, where nullopt means the key must be
// missing, which is not the same as an empty value.
struct Lookup
{
    std::string section;
    std::string key;
    Text expected;
};

struct Write
{
    std::string section;
    std::string key;
    std::string value;
};

// ---------------------------------------------------------------------------------------------
// Reading a file written in the profile format, by the profile functions' rules.

struct ReadCase
{
    // Label handed to SCOPED_TRACE, so a failing lookup names the rule it belongs to.
    const char* what;
    // Raw file bytes; cases holding a NUL are built with the s suffix so the string keeps the
    // bytes after it.
    std::string file;
    std::vector<Lookup> lookups;
};

TEST(IniDocumentRead, FollowsTheProfileReadingRules)
{
    // Worked examples: [Ärger] is found as ÄRGER because only the ASCII letters rger fold, but not
    // as äRGER; outerws=  "q"  is trimmed first and then loses its quote pair, giving q, while sp
    // keeps the blanks inside its quotes; q=" holds a single quote, which is no pair, so it reads
    // as one quote.
    const std::vector<ReadCase> cases = {
        {"ASCII letters in names compare without case",
         "[Settings]\r\nInterval=30\r\n",
         {{"SETTINGS", "interval", "30"},
          {"sEtTiNgS", "INTERVAL", "30"},
          {"Settings", "Interval", "30"},
          {"Setting", "Interval", std::nullopt},
          {"Settings", "Intervals", std::nullopt}}},
        {"non-ASCII letters are not folded",
         "[Ärger]\r\nété=1\r\n",
         {{"Ärger", "été", "1"},
          {"ÄRGER", "ÉtÉ", std::nullopt},
          {"ÄRGER", "été", "1"},
          {"äRGER", "été", std::nullopt},
          {"Ärger", "ÉTÉ", std::nullopt}}},
        {"blanks around names and values are trimmed, inner blanks kept",
         "  [ Sec ]  \r\n  key1 = value1  \r\nkey2\t=\tvalue2\t\r\n"
         "key3=  inner  spaces  kept  \r\n key 4 =x\r\n",
         {{"Sec", "key1", "value1"},
          {"Sec", "key2", "value2"},
          {"Sec", "key3", "inner  spaces  kept"},
          {"Sec", "key 4", "x"},
          {"Sec", "key4", std::nullopt},
          {" Sec ", " key1 ", "value1"},
          {"\tSec", "key1\t", "value1"},
          {"[ Sec ]", "key1", std::nullopt}}},
        {"a matching outer quote pair is removed after trimming",
         "[S]\r\nd=\"double\"\r\ns='single'\r\nsp=\"  padded  \"\r\nouterws=  \"q\"  \r\n"
         "u1=\"unbalanced\r\nu2=unbalanced\"\r\nm=\"mixed'\r\ni=\"a\"b\"\r\nx=x\"y\"z\r\n"
         "e=\"\"\r\nq=\"\r\n",
         {{"S", "d", "double"},
          {"S", "s", "single"},
          {"S", "sp", "  padded  "},
          {"S", "outerws", "q"},
          {"S", "u1", "\"unbalanced"},
          {"S", "u2", "unbalanced\""},
          {"S", "m", "\"mixed'"},
          {"S", "i", "a\"b"},
          {"S", "x", "x\"y\"z"},
          {"S", "e", ""},
          {"S", "q", "\""}}},
        {"the first of duplicate keys wins",
         "[S]\r\nk=first\r\nK=second\r\n",
         {{"S", "k", "first"}, {"S", "K", "first"}}},
        {"the second block of a duplicate section is invisible",
         "[S]\r\na=1\r\n[T]\r\nx=0\r\n[s]\r\na=2\r\nb=3\r\n",
         {{"S", "a", "1"}, {"s", "a", "1"}, {"S", "b", std::nullopt}, {"T", "x", "0"}}},
        {"lines without '=' are not keys",
         "[S]\r\nnoequals\r\nk=v\r\n  spaced line  \r\n=novalue\r\n",
         {{"S", "noequals", std::nullopt}, {"S", "spaced line", std::nullopt}, {"S", "k", "v"}}},
        {"only lines starting with ';' are comments, and no name reaches them",
         "; top comment\r\n[S]\r\n;c=1\r\n  ; indented=2\r\nk=v ; not a comment\r\n"
         "#hash=3\r\n//slashes=4\r\n",
         {{"S", ";c", std::nullopt},
          {"S", "c", std::nullopt},
          {"S", "; indented", std::nullopt},
          {"S", ";indented", std::nullopt},
          {"S", "k", "v ; not a comment"},
          {"S", "#hash", "3"},
          {"S", "//slashes", "4"}}},
        {"LF-only line ends", "[S]\na=1\nb=2\n", {{"S", "a", "1"}, {"S", "b", "2"}}},
        {"CR-only line ends", "[S]\ra=1\rb=2\r", {{"S", "a", "1"}, {"S", "b", "2"}}},
        {"mixed line ends",
         "[S]\r\na=1\nb=2\rc=3\n\r",
         {{"S", "a", "1"}, {"S", "b", "2"}, {"S", "c", "3"}}},
        {"no final newline", "[S]\r\na=1", {{"S", "a", "1"}}},
        {"Ctrl-Z counts as a blank", "[S]\r\na=1\x1a\r\n\x1a", {{"S", "a", "1"}}},
        {"a UTF-8 BOM before the first section is skipped",
         "\xEF\xBB\xBF[S]\r\nk=v\r\nj=ヴェ\r\n",
         {{"S", "k", "v"}, {"S", "j", "ヴェ"}}},
        {"a UTF-8 BOM on a line of its own", "\xEF\xBB\xBF\r\n[S]\r\nk=v\r\n", {{"S", "k", "v"}}},
        {"'key=' reads as empty, not as missing",
         "[S]\r\nempty=\r\nblank=   \r\ntab=\tx\t\r\n",
         {{"S", "empty", ""}, {"S", "blank", ""}, {"S", "tab", "x"}, {"S", "none", std::nullopt}}},
        {"'=' and ';' inside a value",
         "[S]\r\neq=a=b\r\nsemi=x;y ; z\r\nleadsemi=;v\r\n",
         {{"S", "eq", "a=b"}, {"S", "semi", "x;y ; z"}, {"S", "leadsemi", ";v"}}},
        {"brackets and a trailing backslash in a value",
         "[S]\r\nt=[T]\r\np=C:\\Users\\me\\Pictures\\\r\n",
         {{"S", "t", "[T]"}, {"S", "p", "C:\\Users\\me\\Pictures\\"}, {"T", "p", std::nullopt}}},
        {"the last ']' closes a section name",
         "[T]x]\r\nk=v\r\n[a] b ]\r\nk=w\r\n",
         {{"T]x", "k", "v"}, {"T", "k", std::nullopt}, {"a] b", "k", "w"}}},
        {"a '[' line without ']' is no header: what follows stays in the section before it",
         "[Main]\r\nA=1\r\n[HotKey\r\nKey=F12\r\n  [Position = 2\r\nTop=1935\r\n",
         {{"Main", "A", "1"},
          {"Main", "Key", "F12"},
          {"Main", "Top", "1935"},
          {"Main", "[Position", "2"},
          {"HotKey", "Key", std::nullopt},
          {"Position", "Top", std::nullopt},
          {"Position = 2", "Top", std::nullopt}}},
        {"a '[' line without ']' before any section",
         "[Main\r\nWallDir=C:\\x\r\n",
         {{"Main", "WallDir", std::nullopt}, {"Main", "[Main", std::nullopt}}},
        {"a NUL ends a value", "[S]\r\nk=ab\0cd\r\nn=2\r\n"s, {{"S", "k", "ab"}, {"S", "n", "2"}}},
        {"keys before the first section are reached by no section name",
         "orphan=1\r\n[S]\r\nk=v\r\n",
         {{"", "orphan", std::nullopt},
          {" ", "orphan", std::nullopt},
          {"S", "orphan", std::nullopt},
          {"S", "k", "v"}}},
        {"keys before the first section, with an empty section name in the file",
         "orphan=1\r\n[]\r\nk=x\r\n",
         {{"", "orphan", std::nullopt}}},
        {"an empty file", "", {{"S", "k", std::nullopt}, {"", "", std::nullopt}}},
    };

    // Each case parses its file once and runs all its lookups on it; in the '[' without ']' case,
    // [HotKey is no header, so Key=F12 stays in Main and '  [Position = 2' reads as the key
    // [Position with value 2.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const IniDocument doc = IniDocument::parse(c.file);
        for (const Lookup& l : c.lookups) {
            SCOPED_TRACE("[" + l.section + "] " + l.key);
            // value gives the trimmed, unquoted text as an optional, which is compared against
            // nullopt when the key must be missing.
            EXPECT_EQ(doc.value(l.section, l.key), l.expected);
        }
        // Reading never changes the file.
        EXPECT_EQ(doc.bytes(), c.file);
    }
}

TEST(IniDocumentRead, LongValuesAreReadWhole)
{
    // The profile functions cut a read at the caller's buffer (1023 bytes); settings read
    // through this class come back whole.
    for (const std::size_t length : {1022u, 1023u, 1024u, 1500u, 5000u}) {
        // The lengths straddle the 1023-byte cut named above: 1022, 1023, 1024 and well beyond.
        SCOPED_TRACE(length);
        const std::string plain(length, 'a');
        const std::string quoted(length, 'e');
        // next=1 after the long lines checks that a long value neither swallows nor hides the line
        // after it.
        const IniDocument doc = IniDocument::parse("[S]\r\nplain=" + plain + "\r\nquoted=\"" +
                                                   quoted + "\"\r\nnext=1\r\n");
        EXPECT_EQ(doc.value("S", "plain"), plain);
        // The quoted value comes back without its quote pair, whatever its length.
        EXPECT_EQ(doc.value("S", "quoted"), quoted);
        EXPECT_EQ(doc.value("S", "next"), "1");
    }
}

// ---------------------------------------------------------------------------------------------
// Writing.

TEST(IniDocumentWrite, EmptyDocumentGetsTheProfileLayout)
{
    struct Case
    {
        // The terminator new lines get when the file has no line end of its own to copy.
        LineEnd lineEnd;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {LineEnd::Lf, "[Main]\nInterval=30\nFolder=C:\\Pictures\n[Other]\nKey=val\n"},
        {LineEnd::CrLf, "[Main]\r\nInterval=30\r\nFolder=C:\\Pictures\r\n[Other]\r\nKey=val\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A document built with a line end and an empty file parsed with it must write the same
        // bytes; doc is taken by value because the list's elements are const and setValue changes
        // the document.
        for (IniDocument doc : {IniDocument(c.lineEnd), IniDocument::parse("", c.lineEnd)}) {
            EXPECT_EQ(doc.setValue("Main", "Interval", "30"), Result::Ok);
            EXPECT_EQ(doc.setValue("Main", "Folder", "C:\\Pictures"), Result::Ok);
            EXPECT_EQ(doc.setValue("Other", "Key", "val"), Result::Ok);
            // New keys go after their section's last entry and a new section starts at the end,
            // each line ending with the chosen terminator.
            EXPECT_EQ(doc.bytes(), c.expected);
        }
    }
}

struct WriteCase
{
    const char* what;
    std::string file;
    std::vector<Write> writes;
    // The whole file after every write in the case, compared byte for byte.
    std::string expected;
};

TEST(IniDocumentWrite, EditsKeepEveryOtherLineByteForByte)
{
    // Worked examples: in the in-place case '  Key = old  ' becomes 'Key=new', so the line is
    // rewritten whole, keeping the key's spelling from the file but not its blanks; in the mixed
    // case b=2 keeps its CR when rewritten, and the new d=4 takes the first line's CRLF and lands
    // after c=3, before the lone CR line.
    const std::vector<WriteCase> cases = {
        {"an existing key keeps the spelling in the file",
         "[Settings]\r\nInterval=30\r\n",
         {{"SETTINGS", "INTERVAL", "45"}},
         "[Settings]\r\nInterval=45\r\n"},
        {"an existing key is replaced in place; comments and blanks elsewhere stay",
         "[S]\r\n  Key = old  \r\n; note\r\nother = 1\r\nlast=z\r\n",
         {{"S", "key", "new"}},
         "[S]\r\nKey=new\r\n; note\r\nother = 1\r\nlast=z\r\n"},
        {"hand-edited file: unknown keys, comments and blank lines survive",
         "; Vernoa\r\n\r\n[Main]\r\nInterval = 30\r\nUnknown=keep me\r\n; trailing comment\r\n"
         "\r\n[Other]\r\nx=1\r\n",
         {{"Main", "Interval", "45"},
          {"Main", "New", "1"},
          {"Other", "y", "2"},
          {"Third", "z", "3"}},
         "; Vernoa\r\n\r\n[Main]\r\nInterval=45\r\nUnknown=keep me\r\nNew=1\r\n"
         "; trailing comment\r\n\r\n[Other]\r\nx=1\r\ny=2\r\n[Third]\r\nz=3\r\n"},
        {"a new key goes after its section's last entry, a new section at the end",
         "; header\r\n[A]\r\na=1\r\n\r\n; about B\r\n[B]\r\nb=1\r\n\r\n\r\n[C]\r\nc = 1\r\n",
         {{"A", "a2", "2"}, {"B", "b2", "2"}, {"D", "d", "1"}},
         "; header\r\n[A]\r\na=1\r\na2=2\r\n\r\n; about B\r\n[B]\r\nb=1\r\nb2=2\r\n\r\n\r\n"
         "[C]\r\nc = 1\r\n[D]\r\nd=1\r\n"},
        {"a section with no entries gets its first key right after the header",
         "[A]\r\n\r\n; about B\r\n[B]\r\nb=1\r\n",
         {{"A", "a", "1"}},
         "[A]\r\na=1\r\n\r\n; about B\r\n[B]\r\nb=1\r\n"},
        {"a comment line is not the key it looks like",
         "[S]\r\n;c=1\r\n",
         {{"S", "c", "2"}},
         "[S]\r\nc=2\r\n;c=1\r\n"},
        {"duplicate keys: the first is written",
         "[S]\r\nk=first\r\nK=second\r\n",
         {{"S", "k", "replaced"}},
         "[S]\r\nk=replaced\r\nK=second\r\n"},
        {"duplicate sections: writes go to the first block",
         "[S]\r\na=1\r\n[T]\r\nx=0\r\n[s]\r\na=2\r\nb=3\r\n",
         {{"S", "c", "4"}, {"S", "b", "5"}},
         "[S]\r\na=1\r\nc=4\r\nb=5\r\n[T]\r\nx=0\r\n[s]\r\na=2\r\nb=3\r\n"},
        {"an LF-only file stays LF-only",
         "[S]\na=1\nb=2\n",
         {{"S", "a", "9"}, {"S", "c", "3"}, {"T", "k", "v"}},
         "[S]\na=9\nb=2\nc=3\n[T]\nk=v\n"},
        {"a CR-only file stays CR-only",
         "[S]\ra=1\rb=2\r",
         {{"S", "c", "3"}},
         "[S]\ra=1\rb=2\rc=3\r"},
        {"mixed line ends: each line keeps its own, new lines take the first line's",
         "[S]\r\na=1\nb=2\rc=3\n\r",
         {{"S", "b", "9"}, {"S", "d", "4"}},
         "[S]\r\na=1\nb=9\rc=3\nd=4\r\n\r"},
        {"no final newline: one is added before a new key",
         "[S]\r\na=1",
         {{"S", "b", "2"}},
         "[S]\r\na=1\r\nb=2\r\n"},
        {"no final newline: one is added before a new section",
         "[S]\na=1",
         {{"T", "k", "v"}},
         "[S]\na=1\n[T]\nk=v\n"},
        {"no final newline: replacing the last line adds none",
         "[S]\r\na=1",
         {{"S", "a", "2"}},
         "[S]\r\na=2"},
        {"a Ctrl-Z at the end of the file stays at the end",
         "[S]\r\na=1\x1a\r\n\x1a",
         {{"S", "b", "2"}},
         "[S]\r\na=1\x1a\r\nb=2\r\n\x1a"},
        {"a UTF-8 BOM is kept",
         "\xEF\xBB\xBF[S]\r\nk=v\r\n",
         {{"S", "k", "v2"}, {"T", "n", "1"}},
         "\xEF\xBB\xBF[S]\r\nk=v2\r\n[T]\r\nn=1\r\n"},
        {"keys before the first section stay where they are",
         "orphan=1\r\n[S]\r\nk=v\r\n",
         {{"S", "k2", "2"}, {"S", "orphan", "3"}},
         "orphan=1\r\n[S]\r\nk=v\r\nk2=2\r\norphan=3\r\n"},
        {"a line holding a NUL survives a write of another key",
         "[S]\r\nk=ab\0cd\r\nn=2\r\n"s,
         {{"S", "n", "3"}},
         "[S]\r\nk=ab\0cd\r\nn=3\r\n"s},
        {"a line holding a NUL is replaced whole when its key is written",
         "[S]\r\nk=ab\0cd\r\nn=2\r\n"s,
         {{"S", "k", "xy"}},
         "[S]\r\nk=xy\r\nn=2\r\n"},
        {"a '[' line without ']' stays, and keys after it are its section's",
         "[Main]\r\nA=1\r\n[HotKey\r\nKey=F12\r\n",
         {{"Main", "Key", "F11"}, {"HotKey", "Key", "F10"}},
         "[Main]\r\nA=1\r\n[HotKey\r\nKey=F11\r\n[HotKey]\r\nKey=F10\r\n"},
        {"a '[' line without ']' before any section: the section is written after it",
         "[Main\nWallDir=/tmp\n",
         {{"Main", "WallDir", "/home"}},
         "[Main\nWallDir=/tmp\n[Main]\nWallDir=/home\n"},
        {"a ']' in a new section name", "", {{"T]x", "k", "v"}}, "[T]x]\nk=v\n"},
        {"names are trimmed before they are written",
         "",
         {{" Main\t", "  Interval ", "30"}},
         "[Main]\nInterval=30\n"},
    };

    // In the '[' without ']' case the file's Key=F12 belongs to Main, so writing Main/Key replaces
    // it and HotKey/Key gets a new [HotKey] section at the end; orphan=3 likewise lands in S,
    // because the orphan line above belongs to no section.
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        IniDocument doc = IniDocument::parse(c.file);
        // Each write must succeed; the key streamed into the message tells which one failed.
        for (const Write& w : c.writes)
            EXPECT_EQ(doc.setValue(w.section, w.key, w.value), Result::Ok) << w.key;
        EXPECT_EQ(doc.bytes(), c.expected);

        // The written values read back, both from the edited document and from its bytes.
        const IniDocument reread = IniDocument::parse(doc.bytes());
        // Checking both the document's own answer and a fresh parse of its bytes shows that the
        // in-memory state and the written bytes agree.
        for (const Write& w : c.writes) {
            EXPECT_EQ(doc.value(w.section, w.key), w.value) << w.key;
            EXPECT_EQ(reread.value(w.section, w.key), w.value) << w.key;
        }
    }
}

TEST(IniDocumentWrite, WritingTheValueAlreadyReadChangesNothing)
{
    struct Case
    {
        std::string file;
        Write write;
    };
    // Each file already holds the value, often in a layout setValue would not write itself: blanks
    // around '=', a quote pair, a Ctrl-Z after the value; setValue must report Unchanged and leave
    // the line as it is rather than rewrite it.
    const std::vector<Case> cases = {
        {"[S]\r\nkey = same\r\nx = 1\r\n", {"S", "KEY", "same"}},
        {"[S]\r\nsp=\"  padded  \"\r\n", {"S", "sp", "  padded  "}},
        {"[S]\r\nd=\"double\"\r\n", {"S", "d", "double"}},
        {"[S]\r\ns='single'\n", {"S", "s", "single"}},
        {"[S]\r\nq=\"\"abc\"\"\r\n", {"S", "q", "\"abc\""}},
        {"[S]\r\nempty=\r\n", {"S", "empty", ""}},
        {"[S]\r\nblank=  \r\n", {"S", "blank", ""}},
        {"[S]\r\nk=1\x1a", {"S", "k", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        IniDocument doc = IniDocument::parse(c.file);
        EXPECT_EQ(doc.setValue(c.write.section, c.write.key, c.write.value), Result::Unchanged);
        EXPECT_EQ(doc.bytes(), c.file);
    }

    IniDocument fresh;
    // A value with outer blanks is stored in quotes; writing it again reads back equal, so the
    // second call is Unchanged and the bytes stay.
    ASSERT_EQ(fresh.setValue("S", "k", "  v  "), Result::Ok);
    const std::string written = fresh.bytes();
    EXPECT_EQ(fresh.setValue("S", "k", "  v  "), Result::Unchanged);
    EXPECT_EQ(fresh.bytes(), written);
}

TEST(IniDocumentWrite, AwkwardValuesReadBackExactlyAsWritten)
{
    struct Case
    {
        std::string value;
        std::string line; // how the value is stored
    };
    // In these cases quotes are added where reading would otherwise change the value: outer blanks
    // or Ctrl-Z, or a value that starts and ends with the same quote, as "abc" stored as
    // k=""abc"", whose outer pair the reader removes; a lone quote, "a or "mixed' has no matching
    // pair and is stored bare.
    const std::vector<Case> cases = {
        {"  x y  ", "k=\"  x y  \""},
        {"\tt\t", "k=\"\tt\t\""},
        {"   ", "k=\"   \""},
        {"1\x1a", "k=\"1\x1a\""},
        {"\"abc\"", "k=\"\"abc\"\""},
        {"'q'", "k=\"'q'\""},
        {"\"\"", "k=\"\"\"\""},
        {"\"", "k=\""},
        {"\"a", "k=\"a"},
        {"\"mixed'", "k=\"mixed'"},
        {"a=b", "k=a=b"},
        {";v", "k=;v"},
        {"x;y ; z", "k=x;y ; z"},
        {"[T]", "k=[T]"},
        {"C:\\dir\\", "k=C:\\dir\\"},
        {"パス/写真", "k=パス/写真"},
        {"", "k="},
        {std::string(1500, 'a'), "k=" + std::string(1500, 'a')},
        {std::string(5000, 'b'), "k=" + std::string(5000, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));

        // A fresh document writes LF lines under a new [S] header; the existing one keeps its CRLF
        // and the key after it.
        IniDocument fresh;
        ASSERT_EQ(fresh.setValue("S", "k", c.value), Result::Ok);
        EXPECT_EQ(fresh.bytes(), "[S]\n" + c.line + "\n");
        EXPECT_EQ(fresh.value("S", "k"), c.value);
        // Reading back from a parse of the bytes, not only from the document, shows that the
        // stored form itself round-trips.
        EXPECT_EQ(IniDocument::parse(fresh.bytes()).value("S", "k"), c.value);

        IniDocument existing = IniDocument::parse("[S]\r\nk=old\r\nnext=1\r\n");
        ASSERT_EQ(existing.setValue("S", "k", c.value), Result::Ok);
        EXPECT_EQ(existing.bytes(), "[S]\r\n" + c.line + "\r\nnext=1\r\n");
        const IniDocument reread = IniDocument::parse(existing.bytes());
        EXPECT_EQ(reread.value("S", "k"), c.value);
        EXPECT_EQ(reread.value("S", "next"), "1");
    }
}

// CR, LF or NUL anywhere in a value is rejected: a line end would start a new line such as
// line2=2, and a NUL would end the value early on reading.
TEST(IniDocumentWrite, ValueThatWouldSplitTheLineIsRejected)
{
    const std::string file = "[S]\r\nk=old\r\n";
    for (const std::string& bad :
         {"line1\r\nline2=2"s, "a\nline2=2"s, "a\rline2=2"s, "ab\0line2=2"s, "\n"s, "\0"s}) {
        SCOPED_TRACE(bad);
        IniDocument doc = IniDocument::parse(file);
        // The same rejection holds whether the key exists, is new, or needs a new section, and
        // nothing is written in any of them.
        EXPECT_EQ(doc.setValue("S", "k", bad), Result::InvalidValue);
        EXPECT_EQ(doc.setValue("S", "new", bad), Result::InvalidValue);
        EXPECT_EQ(doc.setValue("T", "k", bad), Result::InvalidValue);
        EXPECT_EQ(doc.bytes(), file);
        EXPECT_EQ(doc.value("S", "k"), "old");
        EXPECT_EQ(doc.value("S", "line2"), std::nullopt);
    }
}

TEST(IniDocumentWrite, NamesTheFormatCannotHoldAreRejected)
{
    const std::string file = "[S]\r\nk=old\r\n";
    // Rejected here: a key empty or blank after trimming, holding '=', or starting with ';' after
    // trimming or with '['; a section empty or blank; and any name holding CR, LF or NUL. A ']'
    // inside a section name is allowed, as the write case with T]x shows.
    const std::vector<Write> cases = {
        {"S", "", "v"},     {"S", " \t ", "v"},     {"S", "k=x", "v"},     {"S", "=", "v"},
        {"S", ";ck", "v"},  {"S", "  ;ck", "v"},    {"S", "[k", "v"},      {"S", "[k]", "v"},
        {"S", "a\nb", "v"}, {"S", "a\r\nb=c", "v"}, {"S", "k\0x"s, "v"},   {"", "k", "v"},
        {"  ", "k", "v"},   {"a\nb", "k", "v"},     {"a\r\n[b", "k", "v"}, {"S\0"s, "k", "v"},
        {"S\rT", "k", "v"},
    };
    for (const Write& w : cases) {
        SCOPED_TRACE("[" + w.section + "] " + w.key);
        IniDocument doc = IniDocument::parse(file);
        EXPECT_EQ(doc.setValue(w.section, w.key, w.value), Result::InvalidName);
        EXPECT_EQ(doc.bytes(), file);
        EXPECT_EQ(doc.value("S", "k"), "old");
    }
}

// ---------------------------------------------------------------------------------------------
// Files in the ANSI code page (932 here): trail bytes of Shift_JIS can be '\', '[', ']' and
// ASCII letters, so names and values are compared only after decoding.

// [設定] / フォルダ=C:\画像\表示 / [ゾーン] (trail bytes ']' and '[') / k=ソ (trail byte '\').
const std::string kShiftJis = "[\x90\xdd\x92\xe8]\r\n"
                              "\x83t\x83H\x83\x8b\x83_=C:\\\x89\xe6\x91\x9c\\\x95\\\x8e\xa6\r\n"
                              "[\x83]\x81[\x83\x93]\r\n"
                              "k=\x83\\\r\n";
// The same four lines as kShiftJis in UTF-8, the bytes convertToUtf8 must produce.
const std::string kShiftJisAsUtf8 = "[設定]\r\nフォルダ=C:\\画像\\表示\r\n[ゾーン]\r\nk=ソ\r\n";

TEST(IniDocumentCodePage, ReadsShiftJisByUtf8NamesAndValues)
{
    // [ア] / ア=1 / ヂ=2: ア is 83 41 ('A') and ヂ is 83 61 ('a'), so folding ASCII case on the
    // file's bytes would make them the same name.
    const std::string file = kShiftJis + "[\x83\x41]\r\n\x83\x41=1\r\n\x83\x61=2\r\n";
    // With the code page codec, sections, keys and values are decoded before they are compared, so
    // the ']' and '[' trail bytes inside the ゾーン header neither end nor start it.
    const IniDocument doc = IniDocument::parse(file, LineEnd::Lf, &vernoa::ansiCodePage());
    // K finds k because ASCII case folds after decoding; ア and ヂ stay apart although their trail
    // bytes are 'A' and 'a'.
    const std::vector<Lookup> lookups = {
        {"設定", "フォルダ", "C:\\画像\\表示"},
        {"ゾーン", "k", "ソ"},
        {"ゾーン", "K", "ソ"},
        {"設定", "k", std::nullopt},
        {"ゾーン", "フォルダ", std::nullopt},
        {"ア", "ア", "1"},
        {"ア", "ヂ", "2"},
        {"ヂ", "ア", std::nullopt},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE("[" + l.section + "] " + l.key);
        EXPECT_EQ(doc.value(l.section, l.key), l.expected);
    }
}

TEST(IniDocumentCodePage, WritesShiftJisAndKeepsTheOtherLines)
{
    // New text is encoded in the code page: the new key goes after フォルダ, the last entry of 設定, and
    // the new section at the end, all with the file's CRLF.
    IniDocument doc = IniDocument::parse(kShiftJis, LineEnd::Lf, &vernoa::ansiCodePage());
    const std::vector<Write> writes = {
        {"設定", "写真", "C:\\写真"},
        {"ゾーン", "k", "表示"},
        {"ヴェルノア", "ア", "ソ"},
    };
    for (const Write& w : writes)
        EXPECT_EQ(doc.setValue(w.section, w.key, w.value), Result::Ok) << w.key;

    EXPECT_EQ(doc.bytes(), "[\x90\xdd\x92\xe8]\r\n"
                           "\x83t\x83H\x83\x8b\x83_=C:\\\x89\xe6\x91\x9c\\\x95\\\x8e\xa6\r\n"
                           "\x8e\xca\x90^=C:\\\x8e\xca\x90^\r\n"
                           "[\x83]\x81[\x83\x93]\r\n"
                           "k=\x95\\\x8e\xa6\r\n"
                           "[\x83\x94\x83\x46\x83\x8b\x83\x6d\x83\x41]\r\n"
                           "\x83\x41=\x83\\\r\n");

    // Reading the written bytes back through the codec returns every value, and the untouched フォルダ
    // line still decodes.
    const IniDocument reread =
        IniDocument::parse(doc.bytes(), LineEnd::Lf, &vernoa::ansiCodePage());
    for (const Write& w : writes)
        EXPECT_EQ(reread.value(w.section, w.key), w.value) << w.key;
    EXPECT_EQ(reread.value("設定", "フォルダ"), "C:\\画像\\表示");
}

TEST(IniDocumentCodePage, TextOutsideTheCodePageNeedsConversionToUtf8)
{
    IniDocument doc = IniDocument::parse(kShiftJis, LineEnd::Lf, &vernoa::ansiCodePage());
    const std::vector<Write> writes = {
        {"設定", "絵文字", "😀"},
        {"ゾーン", "k2", "café"},
        {"😀", "k", "v"},
        {"設定", "😀", "v"},
    };
    // Text with no form in the code page, whether in a value, a key or a section name, returns
    // NotRepresentable and writes nothing.
    for (const Write& w : writes) {
        SCOPED_TRACE("[" + w.section + "] " + w.key);
        EXPECT_EQ(doc.setValue(w.section, w.key, w.value), Result::NotRepresentable);
    }
    EXPECT_EQ(doc.setValue("設定", "フォルダ", "😀"), Result::NotRepresentable);
    EXPECT_EQ(doc.bytes(), kShiftJis);

    // convertToUtf8 drops the codec and re-encodes the lines, after which the same writes succeed
    // as UTF-8.
    doc.convertToUtf8();
    EXPECT_EQ(doc.codec(), nullptr);
    EXPECT_EQ(doc.bytes(), kShiftJisAsUtf8);
    for (const Write& w : writes)
        EXPECT_EQ(doc.setValue(w.section, w.key, w.value), Result::Ok) << w.key;

    EXPECT_EQ(doc.bytes(), "[設定]\r\nフォルダ=C:\\画像\\表示\r\n絵文字=😀\r\n😀=v\r\n"
                           "[ゾーン]\r\nk=ソ\r\nk2=café\r\n[😀]\r\nk=v\r\n");
    const IniDocument reread = IniDocument::parse(doc.bytes());
    EXPECT_EQ(reread.value("設定", "フォルダ"), "C:\\画像\\表示");
    EXPECT_EQ(reread.value("ゾーン", "k"), "ソ");
    for (const Write& w : writes)
        EXPECT_EQ(reread.value(w.section, w.key), w.value) << w.key;
}

TEST(IniDocumentCodePage, LinesThatDoNotDecodeAreKeptAsTheyAre)
{
    // 85 40 is not a character in code page 932: the value reads as best it can, and a write of
    // another key, or a conversion to UTF-8, keeps its bytes.
    const std::string file = "[S]\r\nraw=\x85@\r\nk=1\r\n";
    IniDocument doc = IniDocument::parse(file, LineEnd::Lf, &vernoa::ansiCodePage());
    EXPECT_EQ(doc.value("S", "raw"), "\uFFFD@");
    EXPECT_EQ(doc.value("S", "k"), "1");

    // Writes to other keys leave the undecodable line's bytes as they were, rather than
    // re-encoding its replacement text.
    EXPECT_EQ(doc.setValue("S", "k", "2"), Result::Ok);
    EXPECT_EQ(doc.setValue("S", "n", "3"), Result::Ok);
    const std::string written = "[S]\r\nraw=\x85@\r\nk=2\r\nn=3\r\n";
    EXPECT_EQ(doc.bytes(), written);

    // Conversion keeps that line's bytes too, and the other lines are ASCII, so the bytes do not
    // change at all.
    doc.convertToUtf8();
    EXPECT_EQ(doc.bytes(), written);
    EXPECT_EQ(doc.value("S", "k"), "2");
    EXPECT_EQ(doc.value("S", "n"), "3");
}

// ---------------------------------------------------------------------------------------------
// Keys are bytes: a value an editor wrote in another encoding does not hide its key.

TEST(IniDocumentBytes, AKeyIsItsLineWhateverTheBytesOfItsValue)
{
    struct Case
    {
        const char* what;
        const vernoa::AnsiCodec* codec;
        std::string file;
        std::string section, key;
        Text before;       // what the damaged value reads as
        std::string after; // the file after writing the key
    };
    const vernoa::AnsiCodec* sjis = &vernoa::ansiCodePage();
    // A damaged value reads with U+FFFD in place of its bad bytes, yet its key is found by the
    // key's own bytes and setValue replaces the whole line, damage included.
    const std::vector<Case> cases = {
        {"UTF-8: a byte that starts no character", nullptr,
         "[Position]\nTop=19\x88"
         "5\nLeft=100\n",
         "Position", "Top", "19\uFFFD5", "[Position]\nTop=1935\nLeft=100\n"},
        {"UTF-8: a cut sequence at the end of the line", nullptr,
         "[Position]\nTop=1935\xE3\x81\nLeft=100\n", "position", "TOP", "1935\uFFFD\uFFFD",
         "[Position]\nTop=1935\nLeft=100\n"},
        {"code page 932: a lead byte without its trail byte", sjis,
         "[Position]\r\nTop=19\x88"
         "5\r\nLeft=100\r\n",
         "Position", "Top", "19\uFFFD5", "[Position]\r\nTop=1935\r\nLeft=100\r\n"},
        {"code page 932: Japanese beside the damage stays readable", sjis,
         "[Main]\r\nWallDir=C:\\\x95\xC7\x8E\x86\x85@\r\nAlign=1\r\n", "Main", "WallDir",
         "C:\\壁紙\uFFFD@", "[Main]\r\nWallDir=1935\r\nAlign=1\r\n"},
        {"a damaged key of its own is another key", nullptr, "[Position]\nT\xFFop=1\nTop=2\n",
         "Position", "Top", "2", "[Position]\nT\xFFop=1\nTop=1935\n"},
    };
    // In the last case the T line with a 0xFF byte inside is a key of its own, so Top is found on
    // the line after it and only that line is rewritten.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IniDocument doc = IniDocument::parse(c.file, LineEnd::Lf, c.codec);
        EXPECT_EQ(doc.value(c.section, c.key), c.before);
        EXPECT_EQ(doc.setValue(c.section, c.key, "1935"), Result::Ok);
        EXPECT_EQ(doc.bytes(), c.after);
        // The rewritten line must read back through the same codec the file was parsed with.
        EXPECT_EQ(IniDocument::parse(doc.bytes(), LineEnd::Lf, c.codec).value(c.section, c.key),
                  "1935");
    }
}

TEST(IniDocumentBytes, TheEncodingOfAFileIsTheOneMostOfItsLinesAreIn)
{
    const vernoa::AnsiCodec* sjis = &vernoa::ansiCodePage();
    struct Case
    {
        const char* what;
        std::string file;
        const vernoa::AnsiCodec* expected;
    };
    const std::vector<Case> cases = {
        {"UTF-8", "[Main]\nWallDir=/home/me/写真\n", nullptr},
        {"Shift_JIS", "[Main]\r\nWallDir=C:\\\x95\xC7\x8E\x86\r\n", sjis},
        {"UTF-8 with one damaged line",
         "[Main]\nWallDir=/home/me/写真\nAlign=1\n[Position]\nTop=19\x88"
         "5\n",
         nullptr},
        {"ASCII with one damaged line: the code page, as the profile functions read it",
         "[Position]\r\nTop=19\x88"
         "5\r\n",
         sjis},
        {"UTF-16", "\xFF\xFE[\0M\0]\0"s, nullptr},
        {"UTF-16 without its mark, with text not valid as UTF-8",
         "[\0M\0]\0\r\0\n\0W\0=\0\xC1\x58\x19\x7D\r\0\n\0"s, nullptr},
        {"the same in big-endian order", "\0[\0M\0]\0\r\0\n\0W\0=\x58\xC1\x7D\x19\0\r\0\n"s,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // codecFor gives the code page codec when the file is to be read through it, and nullptr
        // for UTF-8 and for UTF-16 with or without a mark; one damaged line does not outweigh
        // UTF-8 lines elsewhere, but a file that is otherwise ASCII goes to the code page.
        EXPECT_EQ(IniDocument::codecFor(c.file, sjis), c.expected);
    }
    // With no code page offered, even a file that is not valid UTF-8 gets nullptr.
    EXPECT_EQ(IniDocument::codecFor("[Position]\nTop=19\x88"
                                    "5\n",
                                    nullptr),
              nullptr);
}

// ---------------------------------------------------------------------------------------------
// UTF-16 files with a byte order mark: the profile functions' Unicode files.

std::string utf16(const std::u16string& text, bool bigEndian)
{
    // The mark FF FE or FE FF comes first; callers that want no mark drop it with substr(2).
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each UTF-16 unit is written on its own, so a character outside the BMP such as 😀 comes out
    // as its two surrogate units.
    for (const char16_t unit : text) {
        // Worked example: '[' is unit 0x005B, so high is 0x00 and low is 0x5B; little-endian
        // writes 5B 00, big-endian 00 5B.
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

TEST(IniDocumentUtf16, ReadsAndWritesBackInUtf16WithItsMark)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string file = utf16(
            u"[Main]\r\nWallDir=C:\\壁紙\\😀\r\nAlign=2\r\n[HotKey]\r\nKey=F12\r\n", bigEndian);
        // A code page is offered, but the mark decides: the file is read as UTF-16 and values come
        // back as UTF-8.
        IniDocument doc = IniDocument::parse(file, LineEnd::Lf, &vernoa::ansiCodePage());
        EXPECT_EQ(doc.encoding(),
                  bigEndian ? IniDocument::Encoding::Utf16Be : IniDocument::Encoding::Utf16Le);
        // The mark parse found is kept, and bytes() still starts with it.
        EXPECT_TRUE(doc.hasByteOrderMark());
        EXPECT_EQ(doc.value("Main", "WallDir"), "C:\\壁紙\\😀");
        EXPECT_EQ(doc.value("main", "align"), "2");
        EXPECT_EQ(doc.value("HotKey", "Key"), "F12");
        EXPECT_EQ(doc.bytes(), file);

        EXPECT_EQ(doc.setValue("Main", "Align", "3"), Result::Ok);
        EXPECT_EQ(doc.setValue("Main", "ChangeTimer", "ヴェルノア"), Result::Ok);
        EXPECT_EQ(doc.setValue("Position", "Top", "1935"), Result::Ok);
        // New and changed lines are encoded in the file's own byte order, with the CRLF its lines
        // already use.
        EXPECT_EQ(doc.bytes(), utf16(u"[Main]\r\nWallDir=C:\\壁紙\\😀\r\nAlign=3\r\n"
                                     u"ChangeTimer=ヴェルノア\r\n[HotKey]\r\nKey=F12\r\n"
                                     u"[Position]\r\nTop=1935\r\n",
                                     bigEndian));
    }
}

// The same text saved by an editor as "Unicode" without a signature. Its ASCII characters put a
// NUL in every other byte, which is how it is told as it starts; it keeps its byte order and
// gets no mark.
TEST(IniDocumentUtf16, WithoutTheMarkItIsReadAndWrittenBackInItsOwnByteOrder)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        std::vector<Lookup> lookups;
        std::vector<Write> writes;
        std::u16string expected;
    };
    // In the second case U+3000 and U+4E00 have a zero low byte, while ASCII text has a zero high
    // byte, so NULs fall on both sides of a unit. In the single-key case k=v belongs to no
    // section, and the new section takes the LF of the LineEnd argument, since the file has no
    // line end to copy.
    const std::vector<Case> cases = {
        {"the program's settings",
         u"[Main]\r\nWallDir=C:\\壁紙\\😀\r\nAlign=2\r\n[HotKey]\r\nKey=F12\r\n",
         {{"Main", "WallDir", "C:\\壁紙\\😀"}, {"main", "align", "2"}, {"HotKey", "Key", "F12"}},
         {{"Main", "Align", "3"},
          {"Main", "ChangeTimer", "ヴェルノア"},
          {"Position", "Top", "1935"}},
         u"[Main]\r\nWallDir=C:\\壁紙\\😀\r\nAlign=3\r\nChangeTimer=ヴェルノア\r\n"
         u"[HotKey]\r\nKey=F12\r\n[Position]\r\nTop=1935\r\n"},
        {"Japanese with a NUL byte of its own (U+3000, U+4E00), on the other side",
         u"[設定]\nフォルダ=一\u3000画像\\表示\nAlign=2\n",
         {{"設定", "フォルダ", "一\u3000画像\\表示"}, {"設定", "Align", "2"}},
         {{"設定", "表示", "一"}},
         u"[設定]\nフォルダ=一\u3000画像\\表示\nAlign=2\n表示=一\n"},
        {"a single key", u"k=v", {{"", "k", std::nullopt}}, {{"S", "k", "v"}}, u"k=v\n[S]\nk=v\n"},
        {"blank lines first",
         u"\r\n\r\n[Main]\r\nAlign=2\r\n",
         {{"Main", "Align", "2"}},
         {{"Main", "Align", "1"}},
         u"\r\n\r\n[Main]\r\nAlign=1\r\n"},
    };
    for (const Case& c : cases) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bigEndian ? ", big-endian" : ", little-endian"));
            // substr(2) drops the mark, leaving the bare units in their byte order.
            const std::string file = utf16(c.text, bigEndian).substr(2);
            IniDocument doc = IniDocument::parse(file, LineEnd::Lf, &vernoa::ansiCodePage());
            EXPECT_EQ(doc.encoding(),
                      bigEndian ? IniDocument::Encoding::Utf16Be : IniDocument::Encoding::Utf16Le);
            EXPECT_FALSE(doc.hasByteOrderMark());
            // Such a file yields no code page codec either, though one is offered.
            EXPECT_EQ(IniDocument::codecFor(file, &vernoa::ansiCodePage()), nullptr);
            for (const Lookup& l : c.lookups)
                EXPECT_EQ(doc.value(l.section, l.key), l.expected) << l.key;
            EXPECT_EQ(doc.bytes(), file);
            for (const Write& w : c.writes)
                EXPECT_EQ(doc.setValue(w.section, w.key, w.value), Result::Ok) << w.key;
            // Written back without a mark and in the byte order it was read in.
            EXPECT_EQ(doc.bytes(), utf16(c.expected, bigEndian).substr(2));
        }
    }
}

TEST(IniDocumentUtf16, TextWithAStrayNulIsNotTakenForUtf16)
{
    // A NUL in a hand-edited 8-bit file, NULs after a crash, at the end or at the start, and a
    // line end with a NUL before text that has none: UTF-16 does not start so.
    for (const std::string& file :
         {"[S]\r\nk=ab\0cd\r\nn=2\r\n"s, "[S]\nk=\0\n"s, "[S]\nk=a\0\n"s,
          "[Main]\nA=1\n"s + std::string(64, '\0'), std::string(64, '\0') + "[Main]\nA=1\n"s,
          "\n\0[Main]\nA=1\n"s, "ab"s, "a"s, "\0"s}) {
        SCOPED_TRACE(file);
        const IniDocument doc = IniDocument::parse(file);
        // Encoding::Bytes means 8-bit text, and each file also comes back unchanged.
        EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Bytes);
        EXPECT_EQ(doc.bytes(), file);
    }
}

// A file read in one encoding is written in one that reads back the same: edits never make
// text look like UTF-16, nor UTF-16 like text, however the bytes after the start are arranged.
TEST(IniDocumentUtf16, WhatIsWrittenReadsBackInTheEncodingItWasReadIn)
{
    const std::vector<std::string> files = {
        // 8-bit text whose later lines hold NULs on either side, and one that starts with text
        // and then a NUL on a line of its own: an odd-length insertion shifts them.
        "[Main]\nA=1\n\0x\0y\0z\0w\n[Auto]\nx\0y\0z\0w\0\n"s,
        "x\n\0\n[Main]\nA=1\n\0a\0b\0c\0d\0e\n"s,
        // Damaged bytes with NULs on both sides, where UTF-16 of either order would not decode
        // without replacements (a fuzzer's find).
        "\x00\x00\x00\x00\x00\x0D\x0D\x0D\x0D\x0D\xD3\x00k]"
        "\x00\x0D\x00\xFF\xFF\xFF\x7F\x0A\x00x\x0A@"
        "\x00\xB0`\x08\x00Mai\x00\x00\x00\x01"
        "D\x00\x00"
        "ain/men=2\x0A[Position]\x0ATo\x98=19\x88"
        "5\x0ALeft=o\x00\x00\x14\x00\x0D\x00\xFF\xFF\\y]\x0A"s,
        // Odd-length UTF-16, and UTF-16 holding a lone surrogate before its first line end.
        utf16(u"[Main]\r\nA=1\r\n", false).substr(2) + "x",
        utf16(u"[Main]", false).substr(2) + "\n\xD8" + utf16(u"\r\nA=1\r\n", false).substr(2),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(::testing::PrintToString(file));
        // No codec is passed, so the bytes alone decide the encoding.
        IniDocument doc = IniDocument::parse(file);
        // Written back as it was read, first.
        EXPECT_EQ(IniDocument::parse(doc.bytes()).encoding(), doc.encoding());
        // A=1 becomes A=12345, four bytes longer, and new lines follow, so the bytes after them
        // move.
        for (const Write& w : std::vector<Write>{
                 {"Main", "A", "12345"}, {"Main", "B", "x"}, {"Position", "Top", "1935"}})
            ASSERT_EQ(doc.setValue(w.section, w.key, w.value), Result::Ok) << w.key;
        const IniDocument reread = IniDocument::parse(doc.bytes());
        EXPECT_EQ(reread.encoding(), doc.encoding());
        EXPECT_EQ(reread.value("Main", "A"), "12345");
        EXPECT_EQ(reread.value("Main", "B"), "x");
        EXPECT_EQ(reread.value("Position", "Top"), "1935");
        // Parsing the written bytes and writing them again gives the same bytes.
        EXPECT_EQ(reread.bytes(), doc.bytes());
    }
}

TEST(IniDocumentUtf16, AFileOfOnlyTheMarkGetsItsFirstSectionInUtf16)
{
    // A file holding only the little-endian mark is an empty UTF-16 document; the CrLf argument
    // gives the line end of its first lines.
    IniDocument doc = IniDocument::parse("\xFF\xFE", LineEnd::CrLf);
    EXPECT_EQ(doc.setValue("S", "k", "v"), Result::Ok);
    EXPECT_EQ(doc.bytes(), utf16(u"[S]\r\nk=v\r\n", false));
}

TEST(IniDocumentUtf16, BrokenUnitsReadAsReplacementCharacters)
{
    // A lone high surrogate, then a last odd byte.
    const std::string file = utf16(u"[S]\r\nk=a", false) + "\x00\xD8"s + "b\0\r\0\n\0x"s;
    IniDocument doc = IniDocument::parse(file);
    // The lone high surrogate, bytes 00 D8 in little-endian order, reads as one U+FFFD between a
    // and b.
    EXPECT_EQ(doc.value("S", "k"), "a\uFFFDb");
    // Writing the key replaces the whole broken line, and the new value reads back.
    EXPECT_EQ(doc.setValue("S", "k", "c"), Result::Ok);
    EXPECT_EQ(doc.value("S", "k"), "c");
}

} // namespace
