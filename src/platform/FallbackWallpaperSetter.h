#pragma once

#include "WallpaperSetter.h"

#include <functional>
#include <memory>

namespace vernoa {

// Tries the desktop's own backend and, only when that does not work, a second one (the
// desktop portal). Never both: two desktops' settings are not written at once.
class FallbackWallpaperSetter : public WallpaperSetter
{
public:
    FallbackWallpaperSetter(std::unique_ptr<WallpaperSetter> primary,
                            std::unique_ptr<WallpaperSetter> fallback);
    ~FallbackWallpaperSetter() override;

    QString backendName() const override;
    bool persistsAcrossRestart() const override;
    void apply(const QString& imagePath, Completion done) override;
    // Every monitor's canvas, the same way: the fallback only when the desktop's own way failed.
    void applyFiles(const WallpaperFiles& files, Completion done) override;
    // When either may show the files: which one will is known only once the first has answered.
    bool takesSpannedCanvas() const override;

    const WallpaperSetter& primary() const { return *m_primary; }
    const WallpaperSetter& fallback() const { return *m_fallback; }

private:
    using Attempt = std::function<void(WallpaperSetter&, Completion)>;
    void attempt(const Attempt& run, Completion done);

    std::unique_ptr<WallpaperSetter> m_primary;
    std::unique_ptr<WallpaperSetter> m_fallback;
    // Expires with this object, so a late answer does not reach a dead one.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vernoa
