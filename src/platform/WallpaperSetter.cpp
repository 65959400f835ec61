/*
 * Builds WallpaperResult values for each outcome and turns the callback-driven
 * WallpaperSetter::apply() into a blocking call. The two not-applied kinds share one builder and
 * differ only in their code.
 */
#include "WallpaperSetter.h"

#include <QEventLoop>

#include <memory>
#include <optional>

namespace vernoa {

WallpaperResult WallpaperResult::applied(const QString& backend, bool persistent)
{
    WallpaperResult result;
    result.code = WallpaperOutcome::Applied;
    result.backend = backend;
    result.persistent = persistent;
    return result;
}

namespace {

// `persistent` keeps its default of true here, since only applied() sets it.
WallpaperResult notApplied(WallpaperOutcome outcome, const QString& backend,
                           WallpaperFailure failure, QStringList subjects, QString systemText)
{
    WallpaperResult result;
    result.code = outcome;
    result.systemText = std::move(systemText);
    result.failure = failure;
    result.backend = backend;
    result.subjects = std::move(subjects);
    return result;
}

} // namespace

WallpaperResult WallpaperResult::unsupported(const QString& backend, WallpaperFailure failure,
                                             QStringList subjects, QString systemText)
{
    return notApplied(WallpaperOutcome::Unsupported, backend, failure, std::move(subjects),
                      std::move(systemText));
}

WallpaperResult WallpaperResult::failed(const QString& backend, WallpaperFailure failure,
                                        QStringList subjects, QString systemText)
{
    return notApplied(WallpaperOutcome::Failed, backend, failure, std::move(subjects),
                      std::move(systemText));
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
    // A backend that answers before apply() returns has already filled the result, so no loop
    // runs. Only a late answer, such as the portal's, needs this nested event loop, and the
    // completion quits it.
    if (!state->first) {
        QEventLoop loop;
        state->second = &loop;
        loop.exec();
        // Cleared so that a completion running after this point finds no loop and does not call
        // quit() on one that is gone.
        state->second = nullptr;
    }
    // The loop ends only through the completion, so the result is set whenever this line is
    // reached.
    return *state->first;
}

} // namespace vernoa
