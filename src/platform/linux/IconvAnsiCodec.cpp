#include "platform/AnsiCodePage.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace vernoa {

namespace {

// Code page 932 through glibc's iconv ("CP932" is Microsoft's Shift_JIS, with its extensions).
// Each direction keeps one conversion open once it is first needed (opening one costs far more
// than a conversion, and loads the code page's module, which a program whose settings are
// UTF-8 never needs); the lock makes the codec safe to use from any thread.
class IconvAnsiCodec final : public AnsiCodec
{
public:
    IconvAnsiCodec() = default;
    ~IconvAnsiCodec() override
    {
        for (iconv_t cd : {m_toUtf8, m_fromUtf8}) {
            if (cd != kFailed && cd != kNotOpen)
                iconv_close(cd);
        }
    }
    IconvAnsiCodec(const IconvAnsiCodec&) = delete;
    IconvAnsiCodec& operator=(const IconvAnsiCodec&) = delete;

    std::optional<std::string> toUtf8(std::string_view ansi) const override
    {
        return convert(m_toUtf8, "UTF-8", "CP932", ansi);
    }
    std::optional<std::string> fromUtf8(std::string_view utf8) const override
    {
        return convert(m_fromUtf8, "CP932", "UTF-8", utf8);
    }

private:
    static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);
    static inline const iconv_t kNotOpen = nullptr;

    std::optional<std::string> convert(iconv_t& cd, const char* to, const char* from,
                                       std::string_view in) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (cd == kNotOpen)
            cd = iconv_open(to, from);
        if (cd == kFailed)
            return std::nullopt;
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

    mutable iconv_t m_toUtf8 = kNotOpen;
    mutable iconv_t m_fromUtf8 = kNotOpen;
    mutable std::mutex m_mutex;
};

} // namespace

const AnsiCodec& ansiCodePage()
{
    static const IconvAnsiCodec codec;
    return codec;
}

} // namespace vernoa
