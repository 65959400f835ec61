// File names that reach another program's parser: sway's command language (and wordexp
// behind it), hyprpaper's line format, and JavaScript for plasmashell. No name may change
// what the receiver does; every name must arrive as written.

#include "platform/linux/HyprpaperWallpaperSetter.h"
#include "platform/linux/PlasmaWallpaperSetter.h"
#include "platform/linux/SwayWallpaperSetter.h"

#include <QDataStream>
#include <QFile>
#include <QJSEngine>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <wordexp.h>

#include <map>
#include <string>
#include <vector>

namespace vernoa {
namespace {

const std::vector<QString>& hostileNames()
{
    static const std::vector<QString> names = {
        QStringLiteral("/home/user/Vernoa/WallPaper.bmp"),
        QStringLiteral("/home/user/My Pictures/WallPaper.bmp"),
        QStringLiteral("/home/user/two  spaces/WallPaper.bmp"),
        QStringLiteral("/home/user/it's/WallPaper.bmp"),
        QStringLiteral("/home/user/say \"hi\"/WallPaper.bmp"),
        QStringLiteral("/home/user/back\\slash\\n/WallPaper.bmp"),
        QStringLiteral("/home/user/$(touch pwned)/WallPaper.bmp"),
        QStringLiteral("/home/user/`touch pwned`/WallPaper.bmp"),
        QStringLiteral("/home/user/$HOME/${HOME}/$evil/$$/WallPaper.bmp"),
        QStringLiteral("/home/user/back\\$evil/WallPaper.bmp"),
        QStringLiteral("/home/user/a;exec x,b/WallPaper.bmp"),
        QStringLiteral("/home/user/*?[a]~{x,y}/WallPaper.bmp"),
        QStringLiteral("/home/user/line\nbreak/tab\there/WallPaper.bmp"),
        QStringLiteral("/home/user/#hash%percent&amp|pipe<>/WallPaper.bmp"),
        QStringLiteral("/home/user/'); evil(); ('/WallPaper.bmp"),
        QStringLiteral("/home/user/\"); evil(); (\"/WallPaper.bmp"),
        QStringLiteral("/home/利用者/壁紙 フォルダ/ヴェルノア/WallPaper.bmp"),
        QStringLiteral("/home/user/sep\u2028arators\u2029/😀/WallPaper.bmp"),
        QStringLiteral("/home/user/fill/WallPaper.bmp"),
    };
    return names;
}

// sway's reading of an IPC command, as sway 1.7 does it (seen on the real sway): split into
// commands at unquoted ';' and ',', into words at unquoted blanks, quotes removed from quoted
// words, $variables replaced, backslashes kept; then the words before the mode are joined,
// double spaces get a backslash, and wordexp makes the file name. Variables: $evil is defined.
struct SwayParse
{
    int commands = 0;
    std::vector<std::string> words;
    int wordexpStatus = -1;
    std::vector<std::string> files;
};

std::vector<std::string> splitUnquoted(const std::string& s, const std::string& delims,
                                       bool keepEmpty)
{
    std::vector<std::string> out;
    std::string cur;
    bool inString = false, inChar = false, escaped = false;
    for (char c : s) {
        if (!inString && !inChar && !escaped && delims.find(c) != std::string::npos) {
            if (keepEmpty || !cur.empty())
                out.push_back(cur);
            cur.clear();
            continue;
        }
        if (c == '"' && !inChar && !escaped)
            inString = !inString;
        else if (c == '\'' && !inString && !escaped)
            inChar = !inChar;
        escaped = c == '\\' ? !escaped : false;
        cur += c;
    }
    if (keepEmpty || !cur.empty())
        out.push_back(cur);
    return out;
}

std::string stripQuotes(const std::string& s)
{
    std::string out;
    bool inString = false, inChar = false, escaped = false;
    for (char c : s) {
        if (c == '\'' && !inString && !escaped) {
            inChar = !inChar;
            continue;
        }
        if (c == '"' && !inChar && !escaped) {
            inString = !inString;
            continue;
        }
        escaped = c == '\\' ? !escaped : false;
        out += c;
    }
    return out;
}

std::string replaceVariables(std::string s, const std::map<std::string, std::string>& vars)
{
    for (size_t i = 0; (i = s.find('$', i)) != std::string::npos;) {
        const bool oneBackslash = i >= 1 && s[i - 1] == '\\' && !(i >= 2 && s[i - 2] == '\\');
        if (oneBackslash) {
            ++i;
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '$') {
            s.erase(i, 1);
            ++i;
            continue;
        }
        bool replaced = false;
        for (const auto& [name, value] : vars) {
            if (s.compare(i, name.size(), name) == 0) {
                s.replace(i, name.size(), value);
                i += value.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            ++i;
    }
    return s;
}

SwayParse parseLikeSway(const QByteArray& command)
{
    SwayParse p;
    std::vector<std::string> commands;
    for (const std::string& list : splitUnquoted(command.toStdString(), ";", false))
        for (const std::string& cmd : splitUnquoted(list, ",", false))
            commands.push_back(cmd);
    p.commands = int(commands.size());
    if (commands.size() != 1)
        return p;
    std::vector<std::string> words = splitUnquoted(commands[0], " \t\n\r\f\v", false);
    const std::map<std::string, std::string> vars{{"$evil", "PWNED"}};
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i][0] == '"' || words[i][0] == '\'')
            words[i] = stripQuotes(words[i]);
        words[i] = replaceVariables(words[i], vars);
    }
    p.words = words;
    // output * bg <file words…> <mode>
    if (words.size() < 5)
        return p;
    std::string src;
    for (size_t i = 3; i + 1 < words.size(); ++i)
        src += (i > 3 ? " " : "") + words[i];
    for (size_t at; (at = src.find("  ")) != std::string::npos;)
        src.insert(at + 1, "\\");
    wordexp_t we{};
    // WRDE_NOCMD: if sway's wordexp would have run a command, this one refuses instead.
    p.wordexpStatus = wordexp(src.c_str(), &we, WRDE_NOCMD);
    if (p.wordexpStatus == 0) {
        for (size_t i = 0; i < we.we_wordc; ++i)
            p.files.emplace_back(we.we_wordv[i]);
        wordfree(&we);
    }
    return p;
}

TEST(SwayCommand, EveryFileNameArrivesAsWrittenAndNothingRuns)
{
    for (const QString& name : hostileNames()) {
        const QByteArray command = SwayWallpaperSetter::backgroundCommand(name);
        SCOPED_TRACE(command.toStdString());
        if (name.contains(QLatin1Char('\n'))) {
            // sway turns a line feed into a command separator: no command can carry it.
            EXPECT_TRUE(command.isEmpty());
            continue;
        }
        const SwayParse p = parseLikeSway(command);
        ASSERT_EQ(p.commands, 1);
        ASSERT_EQ(p.words.size(), 5u);
        EXPECT_EQ(p.words[0], "output");
        EXPECT_EQ(p.words[1], "*");
        EXPECT_EQ(p.words[2], "bg");
        EXPECT_EQ(p.words[4], "fill");
        ASSERT_EQ(p.wordexpStatus, 0);
        ASSERT_EQ(p.files.size(), 1u);
        EXPECT_EQ(p.files[0], QFile::encodeName(name).toStdString());
    }
}

TEST(SwayCommand, OneOutputGetsItsFileAsWritten)
{
    for (const QString& name : hostileNames()) {
        const QByteArray command =
            SwayWallpaperSetter::backgroundCommand(name, QStringLiteral("HDMI-A-1"));
        SCOPED_TRACE(command.toStdString());
        if (name.contains(QLatin1Char('\n'))) {
            EXPECT_TRUE(command.isEmpty());
            continue;
        }
        const SwayParse p = parseLikeSway(command);
        ASSERT_EQ(p.commands, 1);
        ASSERT_EQ(p.words.size(), 5u);
        EXPECT_EQ(p.words[1], "HDMI-A-1");
        EXPECT_EQ(p.words[4], "fill");
        ASSERT_EQ(p.wordexpStatus, 0);
        ASSERT_EQ(p.files.size(), 1u);
        EXPECT_EQ(p.files[0], QFile::encodeName(name).toStdString());
    }
}

TEST(SwayCommand, OnlyOutputNamesSwayReadsAsOneWordGoIntoACommand)
{
    const struct
    {
        const char* name;
        bool plain;
    } rows[] = {{"HEADLESS-2", true}, {"DP-1", true},  {"eDP-1", true},  {"WL_1.2", true},
                {"", false},          {"*", false},    {"A B", false},   {"a;exec x", false},
                {"a,b", false},       {"$out", false}, {"\"q\"", false}, {"画面", false}};
    for (const auto& row : rows) {
        EXPECT_EQ(SwayWallpaperSetter::plainOutputName(QString::fromUtf8(row.name)), row.plain)
            << row.name;
    }
}

TEST(SwayCommand, PlainPathIsReadable)
{
    EXPECT_EQ(SwayWallpaperSetter::backgroundCommand(QStringLiteral("/home/a b/W.bmp")),
              QByteArray("output * bg \"/home/a\\ b/W.bmp\" fill"));
}

TEST(SwayCommand, FrameIsI3Ipc)
{
    const QByteArray payload("output * bg x fill");
    const QByteArray frame = SwayWallpaperSetter::frame(0, payload);
    ASSERT_EQ(frame.size(), 14 + payload.size());
    EXPECT_EQ(frame.left(6), QByteArray("i3-ipc"));
    quint32 length = 0, type = 7;
    QDataStream numbers(frame); // in the machine's own byte order
    numbers.setByteOrder(QDataStream::ByteOrder(QSysInfo::ByteOrder));
    numbers.skipRawData(6);
    numbers >> length >> type;
    EXPECT_EQ(length, quint32(payload.size()));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(frame.mid(14), payload);
}

TEST(HyprpaperRequest, SaysWhatItCanAndRefusesTheRest)
{
    struct Row
    {
        QString path;
        const char* request; // nullptr: refused
    };
    const Row rows[] = {
        {QStringLiteral("/home/u/Vernoa/WallPaper.bmp"), "reload ,/home/u/Vernoa/WallPaper.bmp"},
        {QStringLiteral("/home/u/My Pictures/W.bmp"), "reload ,/home/u/My Pictures/W.bmp"},
        {QStringLiteral("/home/u/#1/W.bmp"), "reload ,/home/u/##1/W.bmp"},
        {QStringLiteral("/home/u/it's \"q\"/W.bmp"), "reload ,/home/u/it's \"q\"/W.bmp"},
        {QStringLiteral("/home/利用者/壁紙/W.bmp"),
         "reload ,/home/\xe5\x88\xa9\xe7\x94\xa8\xe8\x80\x85/\xe5\xa3\x81\xe7\xb4\x99/W.bmp"},
        {QStringLiteral("/home/u/a,b/W.bmp"), nullptr},
        {QStringLiteral("/home/u/$HOME/W.bmp"), nullptr},
        {QStringLiteral("/home/u/{{1 + 1}}/W.bmp"), nullptr},
        {QStringLiteral("/home/u/back\\slash/W.bmp"), nullptr},
        {QStringLiteral("/home/u/line\nbreak/W.bmp"), nullptr},
        {QStringLiteral("/home/u/trailing /W.bmp "), nullptr},
        {QStringLiteral("/") + QString(1100, QLatin1Char('x')), nullptr},
    };
    for (const Row& row : rows) {
        const auto request = HyprpaperWallpaperSetter::reloadRequest(row.path);
        if (row.request) {
            ASSERT_TRUE(request.has_value()) << row.path.toStdString();
            EXPECT_EQ(*request, QByteArray(row.request));
        } else {
            EXPECT_FALSE(request.has_value()) << row.path.toStdString();
        }
    }
}

TEST(HyprpaperRequest, NamesTheMonitorWhenItIsOneHyprpaperReadsAsIs)
{
    const QString path = QStringLiteral("/home/u/#1/WallPaper@HDMI-A-1.bmp");
    const struct
    {
        const char* monitor;
        const char* request; // nullptr: refused
    } rows[] = {
        {"HDMI-A-1", "reload HDMI-A-1,/home/u/##1/WallPaper@HDMI-A-1.bmp"},
        {"DP-2", "reload DP-2,/home/u/##1/WallPaper@HDMI-A-1.bmp"},
        {"a,b", nullptr},
        {"$mon", nullptr},
        {"#x", nullptr},
        {"a b", nullptr},
        {"画面", nullptr},
    };
    for (const auto& row : rows) {
        const auto request =
            HyprpaperWallpaperSetter::reloadRequest(path, QString::fromUtf8(row.monitor));
        if (row.request) {
            ASSERT_TRUE(request.has_value()) << row.monitor;
            EXPECT_EQ(*request, QByteArray(row.request));
        } else {
            EXPECT_FALSE(request.has_value()) << row.monitor;
        }
    }
}

TEST(JavaScriptString, EvaluatesBackToTheSameTextAndIsPlainAscii)
{
    QJSEngine engine;
    for (const QString& name : hostileNames()) {
        const QString literal = PlasmaWallpaperSetter::javaScriptString(name);
        SCOPED_TRACE(literal.toStdString());
        for (const QChar c : literal)
            ASSERT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7f);
        // Inside a larger program, the literal is one expression: nothing after it runs.
        const QJSValue v = engine.evaluate(QStringLiteral("var ran = false; function evil() { "
                                                          "ran = true; } var s = %1; s")
                                               .arg(literal));
        ASSERT_FALSE(v.isError()) << v.toString().toStdString();
        EXPECT_EQ(v.toString(), name);
        EXPECT_FALSE(engine.evaluate(QStringLiteral("ran")).toBool());
    }
}

} // namespace
} // namespace vernoa
