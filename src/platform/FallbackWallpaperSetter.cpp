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

bool FallbackWallpaperSetter::takesSpannedCanvas() const
{
    return m_primary->takesSpannedCanvas() || m_fallback->takesSpannedCanvas();
}

void FallbackWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    attempt([imagePath](WallpaperSetter& setter,
                        Completion then) { setter.apply(imagePath, std::move(then)); },
            std::move(done));
}

void FallbackWallpaperSetter::applyFiles(const WallpaperFiles& files, Completion done)
{
    attempt([files](WallpaperSetter& setter,
                    Completion then) { setter.applyFiles(files, std::move(then)); },
            std::move(done));
}

void FallbackWallpaperSetter::attempt(const Attempt& run, Completion done)
{
    std::weak_ptr<bool> alive = m_alive;
    run(*m_primary, [this, alive, run, done](const WallpaperResult& first) {
        if (alive.expired())
            return;
        if (first.ok())
            return done(first);
        run(*m_fallback, [first, done](const WallpaperResult& second) {
            if (second.ok())
                return done(second);
            // Both failed: the desktop's own reason comes first, it is the one the user knows;
            // the second way's goes along with it.
            WallpaperResult combined = first;
            combined.fallback = std::make_shared<const WallpaperResult>(second);
            done(combined);
        });
    });
}

} // namespace vernoa
