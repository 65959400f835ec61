#include "FallbackWallpaperSetter.h"

namespace vernoa {

FallbackWallpaperSetter::FallbackWallpaperSetter(std::unique_ptr<WallpaperSetter> primary,
                                                 std::unique_ptr<WallpaperSetter> fallback)
    : m_primary(std::move(primary)), m_fallback(std::move(fallback))
{
}

FallbackWallpaperSetter::~FallbackWallpaperSetter() = default;

QString FallbackWallpaperSetter::backendName() const
{
    return m_primary->backendName();
}

bool FallbackWallpaperSetter::persistsAcrossRestart() const
{
    // If the fallback had to step in, the answer is in its result; the usual path decides.
    return m_primary->persistsAcrossRestart();
}

void FallbackWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    std::weak_ptr<bool> alive = m_alive;
    m_primary->apply(imagePath, [this, alive, imagePath, done](const WallpaperResult& first) {
        if (alive.expired())
            return;
        if (first.ok())
            return done(first);
        m_fallback->apply(imagePath, [first, done](const WallpaperResult& second) {
            if (second.ok())
                return done(second);
            // Both failed: the desktop's own reason comes first, it is the one the user knows.
            WallpaperResult combined = first;
            combined.reason +=
                QLatin1Char('\n') + second.backend + QStringLiteral(": ") + second.reason;
            done(combined);
        });
    });
}

} // namespace vernoa
