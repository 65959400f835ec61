#include "platform/AnsiCodePage.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace vernoa {

namespace {

// Code page 932 through glibc's iconv ("CP932" is Microsoft's Shift_JIS, with its extensions).
// Each direction keeps one conversion open (opening one costs far more than a conversion);
// the lock makes the codec safe to use from any thread.
class IconvAnsiCodec final : public AnsiCodec
{
public:
    IconvAnsiCodec()
        : m_toUtf8(iconv_open("UTF-8", "CP932")), m_fromUtf8(iconv_open("CP932", "UTF-8"))
    {
    }
    ~IconvAnsiCodec() override
    {
        for (iconv_t cd : {m_toUtf8, m_fromUtf8}) {
            if (cd != kFailed)
                iconv_close(cd);
        }
    }
    IconvAnsiCodec(const IconvAnsiCodec&) = delete;
    IconvAnsiCodec& operator=(const IconvAnsiCodec&) = delete;

    std::optional<std::string> toUtf8(std::string_view ansi) const override
    {
        return convert(m_toUtf8, ansi);
    }
    std::optional<std::string> fromUtf8(std::string_view utf8) const override
    {
        return convert(m_fromUtf8, utf8);
    }

private:
    static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);

    std::optional<std::string> convert(iconv_t cd, std::string_view in) const
    {
        if (cd == kFailed)
            return std::nullopt;
        const std::lock_guard<std::mutex> lock(m_mutex);
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        std::string out(in.size() * 4 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const bool ok = rc != static_cast<std::size_t>(-1) &&
                        iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
        if (!ok || srcLeft != 0)
            return std::nullopt;
        out.resize(out.size() - dstLeft);
        return out;
    }

    iconv_t m_toUtf8;
    iconv_t m_fromUtf8;
    mutable std::mutex m_mutex;
};

} // namespace

const AnsiCodec& ansiCodePage()
{
    static const IconvAnsiCodec codec;
    return codec;
}

} // namespace vernoa
