#include "WallpaperSetter.h"

#include <QEventLoop>

#include <memory>
#include <optional>

namespace vernoa {

WallpaperResult WallpaperResult::applied(const QString& backend, bool persistent)
{
    return {WallpaperOutcome::Applied, backend, QString(), persistent};
}

WallpaperResult WallpaperResult::unsupported(const QString& backend, const QString& reason)
{
    return {WallpaperOutcome::Unsupported, backend, reason, true};
}

WallpaperResult WallpaperResult::failed(const QString& backend, const QString& reason)
{
    return {WallpaperOutcome::Failed, backend, reason, true};
}

WallpaperResult applyAndWait(WallpaperSetter& setter, const QString& imagePath)
{
    // Shared, so a late answer after this function returned (it cannot, but a backend could
    // misbehave) writes to live memory.
    auto state = std::make_shared<std::pair<std::optional<WallpaperResult>, QEventLoop*>>();
    setter.apply(imagePath, [state](const WallpaperResult& result) {
        state->first = result;
        if (state->second)
            state->second->quit();
    });
    if (!state->first) {
        QEventLoop loop;
        state->second = &loop;
        loop.exec();
        state->second = nullptr;
    }
    return *state->first;
}

} // namespace vernoa
