#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vernoa {

class AnsiCodec;

// A private-profile (INI) file held as its lines, read and edited the way the Windows profile
// functions read and write it, but keeping every line that is not written byte for byte:
// comments, blank lines, unknown keys and the line ends of a hand-edited file survive.
//
// Reading: section and key names compare case-insensitively for ASCII letters; names and values
// are trimmed of blanks; a matching outer pair of double or single quotes is removed from a value;
// the first of duplicate sections and of duplicate keys wins; lines starting with ';' are
// comments; "key=" reads as an empty value; a line starting with '[' but holding no ']' is not
// a section header, so the lines after it stay in the section before it.
//
// Writing: an existing key's line is replaced in place (keeping the key's spelling and its line
// end); a new key goes after the last entry of its section; a new section goes at the end of the
// file. Values are stored verbatim, quoted only where reading would otherwise change them (outer
// blanks, an outer quote pair).
//
// Names and values are matched as the file's bytes: a line whose value is not valid in the file's
// encoding (written by an editor in another one) is still its key's line, read as best it can
// (U+FFFD for what does not decode) and replaced, never written a second time.
//
// All names and values at the interface are UTF-8. The file's bytes are UTF-8, or text in an
// ANSI code page when a codec is given, or UTF-16 (either byte order) when they start with its
// byte order mark, as the profile functions' Unicode files do: such a file is written back in
// UTF-16 with its mark. UTF-16 without a mark (an editor's "Unicode" without a signature) is
// told by the NUL bytes its ASCII text has in every other position, as the file starts (after
// any blank lines, an ASCII character and its NUL), and written back the same way, in its byte
// order and without a mark; read as 8-bit text it would hold nothing (each line ends at its
// first NUL), and a write would add lines in another encoding to it.
class IniDocument
{
public:
    enum class LineEnd
    {
        Lf,
        CrLf
    };
    enum class Encoding
    {
        Bytes, // UTF-8, or the codec's code page
        Utf16Le,
        Utf16Be
    };
    enum class WriteResult
    {
        Ok,
        Unchanged,
        InvalidName,
        InvalidValue,
        NotRepresentable
    };

    // An empty document; new lines end in `newLineEnd` until the file shows its own style.
    explicit IniDocument(LineEnd newLineEnd = LineEnd::Lf, const AnsiCodec* codec = nullptr);

    // Parses file bytes. Bytes that start with a UTF-16 byte order mark, or that are UTF-16
    // without one, are UTF-16; otherwise, with a codec the bytes are taken as that code page,
    // without one as UTF-8.
    static IniDocument parse(std::string_view bytes, LineEnd newLineEnd = LineEnd::Lf,
                             const AnsiCodec* codec = nullptr);

    // The codec to parse a file's bytes with: none (UTF-8) when they are UTF-8, `ansi` when they
    // are not, unless more of their lines with non-ASCII text are UTF-8 than are text in the code
    // page (a UTF-8 file with one line an editor wrote in another encoding). None for UTF-16,
    // with or without its mark.
    static const AnsiCodec* codecFor(std::string_view bytes, const AnsiCodec* ansi);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Sets a key, creating its section when needed. InvalidName for names the format cannot hold
    // (empty, '=' or a line break in a key, a line break or ']' problems in a section name);
    // InvalidValue for a value holding a line break or NUL (it would split the line and add keys);
    // NotRepresentable when the codec cannot encode the text. The document is unchanged then.
    WriteResult setValue(std::string_view section, std::string_view key, std::string_view value);

    // Re-encodes the whole document as UTF-8 (for a file read in a code page that must now hold
    // text the code page cannot represent). Lossless for text the codec decoded.
    void convertToUtf8();

    const AnsiCodec* codec() const { return m_codec; }
    Encoding encoding() const { return m_encoding; }
    // Whether a UTF-16 file starts with its byte order mark (and is written with it).
    bool hasByteOrderMark() const { return m_byteOrderMark; }
    std::string bytes() const;

private:
    enum class Kind
    {
        Other,
        Section,
        Entry
    };
    struct Line
    {
        std::string raw; // the line's bytes without its end
        std::string end; // "\n", "\r\n", "\r" or "" for a last line without one
        Kind kind = Kind::Other;
        std::string name;  // UTF-8: section name, or key name of an entry
        std::string value; // UTF-8 raw value text (trimmed, quotes still on) of an entry
    };

    static IniDocument parseLines(std::string_view bytes, LineEnd newLineEnd,
                                  const AnsiCodec* codec, Encoding encoding, bool byteOrderMark);

    void classify(Line& line, bool firstLine) const;
    std::optional<std::string> decode(std::string_view bytes) const;
    std::string decodeLossy(std::string_view bytes) const;
    std::optional<std::string> encode(std::string_view utf8) const;
    // Index of the header of the first section named `section`; -1 for none. The lines before the
    // first header form an unnamed section that no name reaches.
    long findSection(std::string_view section) const;
    long findEntry(long header, std::string_view key) const;
    std::string newLineEnd() const;

    std::vector<Line> m_lines;
    LineEnd m_newLineEnd;
    const AnsiCodec* m_codec;
    Encoding m_encoding = Encoding::Bytes;
    bool m_byteOrderMark = false;
};

} // namespace vernoa
