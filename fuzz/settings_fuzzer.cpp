// The settings file under any bytes: read it (in the encoding it is in), write the program's
// settings with values taken from the input, and read the result again. Every value written
// reads back exactly, once written it is never doubled, and every other value reads as before.
#include "common/AnsiCodec.h"
#include "common/IniDocument.h"
#include "platform/AnsiCodePage.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using vernoa::IniDocument;

constexpr std::array<std::pair<const char*, const char*>, 8> kKeys{{
    {"Main", "WallDir"},
    {"Main", "NowWallPaper"},
    {"Main", "Align"},
    {"Main", "BackColor"},
    {"Auto", "Size"},
    {"Position", "Top"},
    {"Position", "Left"},
    {"HotKey", "Key"},
}};

// Values the program writes: numbers, paths and key names, Japanese among them.
constexpr std::array<const char*, 8> kValues{{"1935", "-2147483647", "/home/me/写真",
                                              "C:\\壁紙\\表示", "テンキーEnter", "", "\"q\"",
                                              "  padded  "}};

void fail(const char* what)
{
    std::fprintf(stderr, "settings_fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the line ends for new files and which keys get which values.
    const std::uint8_t plan = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const vernoa::AnsiCodec* ansi = &vernoa::ansiCodePage();
    const auto lineEnd = plan & 1 ? IniDocument::LineEnd::CrLf : IniDocument::LineEnd::Lf;
    IniDocument doc = IniDocument::parse(bytes, lineEnd, IniDocument::codecFor(bytes, ansi));

    std::vector<std::optional<std::string>> before;
    for (const auto& [section, key] : kKeys)
        before.push_back(doc.value(section, key));

    std::vector<std::optional<std::string>> expected = before;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (!((plan >> 1) & (1u << (i % 7))))
            continue;
        const std::string value = kValues[(plan + i) % kValues.size()];
        auto result = doc.setValue(kKeys[i].first, kKeys[i].second, value);
        if (result == IniDocument::WriteResult::NotRepresentable) {
            doc.convertToUtf8();
            result = doc.setValue(kKeys[i].first, kKeys[i].second, value);
        }
        if (result != IniDocument::WriteResult::Ok && result != IniDocument::WriteResult::Unchanged)
            fail("a setting the program writes was refused");
        expected[i] = value;
        // Written a second time, the key is replaced, not added again.
        if (doc.setValue(kKeys[i].first, kKeys[i].second, value) !=
            IniDocument::WriteResult::Unchanged)
            fail("writing the same value again changed the file");
    }

    const std::string written = doc.bytes();
    const IniDocument reread = IniDocument::parse(written, lineEnd, doc.codec());
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (doc.value(kKeys[i].first, kKeys[i].second) != expected[i])
            fail("a value does not read as written");
        if (reread.value(kKeys[i].first, kKeys[i].second) != expected[i])
            fail("a value does not read back from the file as written");
    }
    // Writing again what was read changes nothing.
    IniDocument again = IniDocument::parse(written, lineEnd, doc.codec());
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (expected[i] && again.setValue(kKeys[i].first, kKeys[i].second, *expected[i]) !=
                               IniDocument::WriteResult::Unchanged)
            fail("the file read back is not what was written");
    }
    if (again.bytes() != written)
        fail("rewriting the values read changed the file");
    return 0;
}
