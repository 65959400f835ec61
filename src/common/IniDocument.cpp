#include "IniDocument.h"

#include "AnsiCodec.h"
#include "UnicodeText.h"

#include <algorithm>

namespace vernoa {

namespace {

// Blanks as the profile functions see them; Ctrl-Z (0x1A) counts as one.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

bool hasOuterQuotes(std::string_view s)
{
    return s.size() >= 2 && isQuote(s.front()) && s.front() == s.back();
}

// What reading gives for an entry's stored value text.
std::string_view unquoted(std::string_view s)
{
    return hasOuterQuotes(s) ? s.substr(1, s.size() - 2) : s;
}

bool hasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

bool startsWithUtf16Mark(std::string_view bytes)
{
    return bytes.substr(0, 2) == kUtf16LeBom || bytes.substr(0, 2) == kUtf16BeBom;
}

// The byte order of UTF-16 without a byte order mark, or Bytes for text that is not. In UTF-16
// the ASCII text of a settings file (names, '=', brackets, digits) has a NUL byte on the same
// side of every character: NULs stand in every other position. The file is told by how it
// starts: after any line ends, an ASCII character with its NUL ("[\0" little-endian, "\0["
// big-endian). Text in an 8-bit encoding never starts so: a NUL in it is damage further on (a
// broken value, a tail of NULs after a crash). Only the start decides, because no edit changes
// it: read either way, the lines up to it hold no section header, so nothing is written before
// them, and a file read as one encoding is written back as one that reads as the same.
IniDocument::Encoding utf16WithoutMark(std::string_view bytes)
{
    for (const bool bigEndian : {false, true}) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const char character = bigEndian ? bytes[i + 1] : bytes[i];
            const char other = bigEndian ? bytes[i] : bytes[i + 1];
            if (other != '\0')
                break;
            if (character == '\r' || character == '\n')
                continue;
            if (character == '\t' || (character >= ' ' && character <= '~'))
                return bigEndian ? IniDocument::Encoding::Utf16Be : IniDocument::Encoding::Utf16Le;
            break;
        }
    }
    return IniDocument::Encoding::Bytes;
}

} // namespace

IniDocument::IniDocument(LineEnd newLineEnd, const AnsiCodec* codec)
    : m_newLineEnd(newLineEnd), m_codec(codec)
{
}

IniDocument IniDocument::parse(std::string_view bytes, LineEnd newLineEnd, const AnsiCodec* codec)
{
    if (bytes.substr(0, 2) == kUtf16LeBom)
        return parseLines(utf16ToUtf8(bytes.substr(2), false), newLineEnd, nullptr,
                          Encoding::Utf16Le, true);
    if (bytes.substr(0, 2) == kUtf16BeBom)
        return parseLines(utf16ToUtf8(bytes.substr(2), true), newLineEnd, nullptr,
                          Encoding::Utf16Be, true);
    switch (utf16WithoutMark(bytes)) {
    case Encoding::Utf16Le:
        return parseLines(utf16ToUtf8(bytes, false), newLineEnd, nullptr, Encoding::Utf16Le, false);
    case Encoding::Utf16Be:
        return parseLines(utf16ToUtf8(bytes, true), newLineEnd, nullptr, Encoding::Utf16Be, false);
    case Encoding::Bytes:
        break;
    }
    return parseLines(bytes, newLineEnd, codec, Encoding::Bytes, false);
}

IniDocument IniDocument::parseLines(std::string_view bytes, LineEnd newLineEnd,
                                    const AnsiCodec* codec, Encoding encoding, bool byteOrderMark)
{
    IniDocument doc(newLineEnd, codec);
    doc.m_encoding = encoding;
    doc.m_byteOrderMark = byteOrderMark;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t brk = bytes.find_first_of("\r\n", pos);
        Line line;
        if (brk == std::string_view::npos) {
            line.raw = std::string(bytes.substr(pos));
            pos = bytes.size();
        } else {
            line.raw = std::string(bytes.substr(pos, brk - pos));
            const bool crlf =
                bytes[brk] == '\r' && brk + 1 < bytes.size() && bytes[brk + 1] == '\n';
            line.end = crlf ? "\r\n" : std::string(1, bytes[brk]);
            pos = brk + line.end.size();
        }
        doc.classify(line, doc.m_lines.empty());
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

const AnsiCodec* IniDocument::codecFor(std::string_view bytes, const AnsiCodec* ansi)
{
    if (!ansi || startsWithUtf16Mark(bytes) || isValidUtf8(bytes) ||
        utf16WithoutMark(bytes) != Encoding::Bytes)
        return nullptr;
    // Text in a code page is rarely valid UTF-8 and UTF-8 is often valid in a code page, so
    // count the lines with non-ASCII text that only one of the two reads.
    long utf8Lines = 0;
    long ansiLines = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t brk = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        const std::string_view line = bytes.substr(pos, brk - pos);
        pos = brk + 1;
        if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; }))
            continue;
        if (isValidUtf8(line))
            ++utf8Lines;
        else if (ansi->toUtf8(line))
            ++ansiLines;
    }
    return utf8Lines > ansiLines ? nullptr : ansi;
}

std::optional<std::string> IniDocument::decode(std::string_view bytes) const
{
    if (!m_codec) {
        if (!isValidUtf8(bytes))
            return std::nullopt;
        return std::string(bytes);
    }
    return m_codec->toUtf8(bytes);
}

// Character by character, so one byte that does not decode costs only itself. A character of
// a Windows code page is one or two bytes.
std::string IniDocument::decodeLossy(std::string_view bytes) const
{
    if (!m_codec)
        return toValidUtf8(bytes);
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (auto one = m_codec->toUtf8(bytes.substr(i, 1))) {
            out += *one;
            i += 1;
        } else if (auto two =
                       i + 1 < bytes.size() ? m_codec->toUtf8(bytes.substr(i, 2)) : std::nullopt) {
            out += *two;
            i += 2;
        } else {
            out += kReplacement;
            i += 1;
        }
    }
    return out;
}

std::optional<std::string> IniDocument::encode(std::string_view utf8) const
{
    if (!m_codec)
        return std::string(utf8);
    return m_codec->fromUtf8(utf8);
}

void IniDocument::classify(Line& line, bool firstLine) const
{
    line.kind = Kind::Other;
    line.name.clear();
    line.value.clear();

    std::string_view raw = line.raw;
    if (firstLine && raw.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        raw.remove_prefix(kUtf8Bom.size());
    // A NUL ends what the line says.
    raw = raw.substr(0, raw.find('\0'));
    // A line that does not decode is kept byte for byte and read character by character, each
    // byte that fits no character standing for U+FFFD: the text around the damage, the key
    // among it, stays what it was (no byte of a multi-byte character is '=' or a blank in the
    // encodings read here), so writing that key replaces this line.
    std::optional<std::string> decoded = decode(raw);
    if (!decoded)
        decoded = decodeLossy(raw);
    const std::string_view text = trim(*decoded);
    if (text.empty() || text.front() == ';')
        return;
    // The last ']' closes the name, so a ']' inside it is kept. A '[' line without any ']' is
    // no header, as the profile functions read it: it does not end the section it stands in,
    // and it is an entry like any other line ("[Main" none, "[A=1" the key "[A").
    const std::size_t close = text.front() == '[' ? text.rfind(']') : std::string_view::npos;
    if (close != std::string_view::npos) {
        line.kind = Kind::Section;
        line.name = std::string(trim(text.substr(1, close - 1)));
        return;
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return;
    line.kind = Kind::Entry;
    line.name = std::string(trim(text.substr(0, eq)));
    line.value = std::string(trim(text.substr(eq + 1)));
}

long IniDocument::findSection(std::string_view section) const
{
    const std::string_view wanted = trim(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, wanted))
            return static_cast<long>(i);
    }
    return -1;
}

long IniDocument::findEntry(long header, std::string_view key) const
{
    const std::string_view wanted = trim(key);
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Section)
            break;
        if (line.kind == Kind::Entry && sameName(line.name, wanted))
            return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const long header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const long entry = findEntry(header, key);
    if (entry < 0)
        return std::nullopt;
    return std::string(unquoted(m_lines[static_cast<std::size_t>(entry)].value));
}

std::string IniDocument::newLineEnd() const
{
    // An existing file keeps the line ends it has.
    for (const Line& line : m_lines) {
        if (!line.end.empty())
            return line.end;
    }
    return m_newLineEnd == LineEnd::CrLf ? "\r\n" : "\n";
}

IniDocument::WriteResult IniDocument::setValue(std::string_view section, std::string_view key,
                                               std::string_view value)
{
    const std::string_view sectionName = trim(section);
    const std::string_view keyName = trim(key);
    if (sectionName.empty() || keyName.empty() || hasLineBreakOrNul(sectionName) ||
        hasLineBreakOrNul(keyName) || keyName.find('=') != std::string_view::npos ||
        keyName.front() == ';' || keyName.front() == '[')
        return WriteResult::InvalidName;
    if (hasLineBreakOrNul(value))
        return WriteResult::InvalidValue;

    // Reading trims blanks and strips an outer quote pair; quote such values so they read back
    // exactly as written.
    std::string stored(value);
    if (!value.empty() &&
        (isBlank(value.front()) || isBlank(value.back()) || hasOuterQuotes(value)))
        stored = '"' + stored + '"';

    const std::string eol = newLineEnd();
    const long header = findSection(sectionName);
    const long entry = header < 0 ? -1 : findEntry(header, keyName);

    if (entry >= 0) {
        Line& line = m_lines[static_cast<std::size_t>(entry)];
        // A line that already reads as the value stays as it is, however it is spelt.
        if (unquoted(line.value) == value)
            return WriteResult::Unchanged;
        // Keep the spelling of the key already in the file.
        const auto bytes = encode(line.name + "=" + stored);
        if (!bytes)
            return WriteResult::NotRepresentable;
        line.raw = *bytes;
        if (line.end.empty() && static_cast<std::size_t>(entry) + 1 < m_lines.size())
            line.end = eol;
        classify(line, entry == 0);
        return WriteResult::Ok;
    }

    const auto entryBytes = encode(std::string(keyName) + "=" + stored);
    if (!entryBytes)
        return WriteResult::NotRepresentable;

    if (header >= 0) {
        // After the last entry of the section (or right after its header), so blank lines and
        // comments that introduce the next section stay with it.
        std::size_t insertAt = static_cast<std::size_t>(header) + 1;
        for (std::size_t i = insertAt; i < m_lines.size() && m_lines[i].kind != Kind::Section;
             ++i) {
            if (m_lines[i].kind == Kind::Entry)
                insertAt = i + 1;
        }
        Line& before = m_lines[insertAt - 1];
        if (before.end.empty())
            before.end = eol;
        Line line;
        line.raw = *entryBytes;
        line.end = eol;
        classify(line, false);
        m_lines.insert(m_lines.begin() + static_cast<long>(insertAt), std::move(line));
        return WriteResult::Ok;
    }

    // Appended piece by piece: `"[" + std::string(...)` makes GCC 12 at -O3 warn of an overlap
    // inside std::string that cannot happen (GCC bug 105329).
    std::string headerLine;
    headerLine.reserve(sectionName.size() + 2);
    headerLine.append("[").append(sectionName).append("]");
    const auto headerBytes = encode(headerLine);
    if (!headerBytes)
        return WriteResult::NotRepresentable;
    if (!m_lines.empty() && m_lines.back().end.empty())
        m_lines.back().end = eol;
    Line head;
    head.raw = *headerBytes;
    head.end = eol;
    classify(head, m_lines.empty());
    m_lines.push_back(std::move(head));
    Line line;
    line.raw = *entryBytes;
    line.end = eol;
    classify(line, false);
    m_lines.push_back(std::move(line));
    return WriteResult::Ok;
}

void IniDocument::convertToUtf8()
{
    if (!m_codec)
        return;
    for (Line& line : m_lines) {
        if (auto text = m_codec->toUtf8(line.raw))
            line.raw = std::move(*text);
    }
    m_codec = nullptr;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        classify(m_lines[i], i == 0);
}

std::string IniDocument::bytes() const
{
    std::string out;
    for (const Line& line : m_lines) {
        out += line.raw;
        out += line.end;
    }
    switch (m_encoding) {
    case Encoding::Bytes:
        break;
    case Encoding::Utf16Le:
        return std::string(m_byteOrderMark ? kUtf16LeBom : "") + utf8ToUtf16(out, false);
    case Encoding::Utf16Be:
        return std::string(m_byteOrderMark ? kUtf16BeBom : "") + utf8ToUtf16(out, true);
    }
    return out;
}

} // namespace vernoa
