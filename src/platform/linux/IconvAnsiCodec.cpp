#include "platform/AnsiCodePage.h"

#include <cerrno>
#include <iconv.h>

namespace vernoa {

namespace {

// Code page 932 through glibc's iconv ("CP932" is Microsoft's Shift_JIS, with its extensions).
class IconvAnsiCodec final : public AnsiCodec
{
public:
    std::optional<std::string> toUtf8(std::string_view ansi) const override
    {
        return convert("UTF-8", "CP932", ansi);
    }
    std::optional<std::string> fromUtf8(std::string_view utf8) const override
    {
        return convert("CP932", "UTF-8", utf8);
    }

private:
    static std::optional<std::string> convert(const char* to, const char* from, std::string_view in)
    {
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        std::string out(in.size() * 4 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const bool ok = rc != static_cast<std::size_t>(-1) &&
                        iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
        iconv_close(cd);
        if (!ok || srcLeft != 0)
            return std::nullopt;
        out.resize(out.size() - dstLeft);
        return out;
    }
};

} // namespace

const AnsiCodec& ansiCodePage()
{
    static const IconvAnsiCodec codec;
    return codec;
}

} // namespace vernoa
