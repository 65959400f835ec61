#include "ChangeCommand.h"

#include "BrowserSelection.h"
#include "CanvasFiles.h"
#include "CanvasWriter.h"
#include "CompositionRunner.h"
#include "LayoutOptions.h"
#include "WallpaperFile.h"
#include "platform/DisplayQuery.h"
#include "platform/MemoryRelease.h"
#include "platform/NativeFiles.h"
#include "platform/SystemColors.h"
#include "platform/WallpaperSetter.h"
#include "schedule/ChangeSchedule.h"
#include "texts/WallpaperTexts.h"
#include "wallpaper/DeskComposer.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPointer>

#include <utility>

namespace vernoa {

Q_LOGGING_CATEGORY(lcChange, "vernoa.core.change", QtWarningMsg)

// What a composition hands back to the window's thread. The canvas itself stays on the worker:
// it is written there and let go.
struct ChangeCommand::Outcome
{
    Intent intent = Intent::Preview;
    RenderMode mode = RenderMode::None;
    QImage preview;
    QString pictureError; // the picture could not be read
    QString writeError;   // a canvas could not be written
    QString writePath;    // the one that could not
    QString picture;      // the picture composed
    WallpaperFiles files; // what was written
};

ChangeCommand::ChangeCommand(Services services, BrowserSelection& browser,
                             const LayoutOptions& options, ChangeSchedule& schedule,
                             QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_browser(browser), m_options(options),
      m_schedule(schedule)
{
    // One worker: a superseded composition that is already running stops writing as soon as
    // it learns so, and the ones queued behind it never begin.
    m_runner = std::make_unique<CompositionRunner>(m_services.inBackground
                                                       ? CompositionRunner::Threading::Worker
                                                       : CompositionRunner::Threading::Inline);
}

ChangeCommand::~ChangeCommand()
{
    // A composition still running writes nothing more and is waited for; no outcome reaches a
    // command that is going.
    m_runner->cancelAndWait();
}

void ChangeCommand::waitForIdle()
{
    m_runner->waitForIdle();
}

void ChangeCommand::holdCompositions(bool hold)
{
    m_hold = hold;
    if (!hold && std::exchange(m_pending, false))
        composeSelected();
}

void ChangeCommand::composeSelected()
{
    if (m_hold) {
        m_pending = true;
        return;
    }
    if (m_browser.selected() < 0)
        return; // nothing selected: the preview stays as it is
    start(Intent::Preview, m_browser.selectedPath());
}

void ChangeCommand::changeNow(ChangeOrder order)
{
    if (!m_browser.advance(order)) {
        // Nothing changes, not even the time of the last change; a folder that went away is
        // told, as it is not the user's empty folder.
        if (!m_browser.folder().isEmpty() && !NativeFiles::isFolder(m_browser.folder()))
            report(texts::folderMissing(m_browser.folder()));
        return;
    }
    start(Intent::Change, m_browser.selectedPath());
}

void ChangeCommand::applyEntry(int index)
{
    if (index < 0 || index >= m_browser.count())
        return;
    // The selection and the random cycle stay as they are.
    m_browser.select(index);
    start(Intent::Change, m_browser.selectedPath());
}

void ChangeCommand::prepareNext(ChangeOrder order)
{
    // The next picture goes into WallPaper.bmp without telling the desktop: it shows it the
    // next time it loads its wallpaper, and the stored selection continues from it. A change
    // still on the worker would otherwise write its picture over the prepared one, and so
    // would the picture on the desktop composed again for monitors that changed meanwhile.
    m_refreshPending = false;
    waitForIdle();
    if (!m_browser.advance(order))
        return;
    start(Intent::Prepare, m_browser.selectedPath());
}

void ChangeCommand::recomposeForMonitors()
{
    // A composition on the worker finishes first: a change still running reaches the desktop
    // and is stamped, and its picture is composed again once it is there.
    if (m_runner->requestInFlight()) {
        m_refreshPending = true;
        return;
    }
    if (m_shownPath.isEmpty() || !NativeFiles::exists(m_shownPath))
        return;
    start(Intent::Refresh, m_shownPath);
}

void ChangeCommand::noteShownPicture(const QString& path)
{
    if (m_shownPath.isEmpty() && holdsComposedWallpaper())
        m_shownPath = path;
}

void ChangeCommand::start(Intent intent, const QString& path)
{
    // A picture removed since the list was read: told, and no change is stamped.
    if (intent == Intent::Change && !NativeFiles::exists(path)) {
        report(texts::pictureMissing(path));
        return;
    }
    // A change composes its own picture: a preview still waiting for the hold is not needed.
    if (intent == Intent::Change || intent == Intent::Prepare)
        m_pending = false;
    m_changing = intent == Intent::Change;
    // The newest request wins: one still waiting never begins, and the outcome of one still
    // running never reaches the window or the desktop.
    CompositionRunner::Request request =
        [this, job = work(intent, path)](
            const CompositionRunner::Ticket& ticket) -> std::function<void()> {
        return [this, outcome = job(ticket)] {
            finish(outcome);
        };
    };
    // The end of the program does not wait for the event loop.
    if (intent == Intent::Prepare)
        m_runner->requestHere(std::move(request));
    else
        m_runner->request(std::move(request));
}

std::function<ChangeCommand::Outcome(const CompositionRunner::Ticket&)>
ChangeCommand::work(Intent intent, const QString& path)
{
    // Everything the worker needs is taken now, on the window's thread.
    // The preview is the primary monitor's alone; what goes on the desktop is made for every
    // monitor there is. One monitor is the primary at the display's size, as it always was.
    QList<Monitor> monitors;
    if (intent != Intent::Preview)
        monitors = m_services.display->monitors();
    // A monitor without a size (one being switched off) gets no canvas; without the primary
    // among them, the display's own size stands for the desk, as with one monitor.
    monitors.removeIf([](const Monitor& m) { return m.geometry.isEmpty(); });
    if (monitors.size() < 2 || !monitors.first().primary)
        monitors = {primaryAlone(monitors)};
    QList<QRect> places;
    for (const Monitor& monitor : monitors)
        places << monitor.geometry;
    const WallpaperFiles files = filesFor(monitors);
    QList<QRect> spannedPlaces;
    for (const MonitorCanvas& canvas : files.monitors)
        spannedPlaces << canvas.placeOnSpanned();
    return [intent, composer = m_composer, path, places, spannedPlaces, choice = m_options.choice(),
            background = m_services.colors->resolve(m_options.backColor()), files,
            folder = m_services.folder.path](const CompositionRunner::Ticket& ticket) {
        Outcome outcome;
        outcome.intent = intent;
        outcome.picture = path;
        outcome.files = files;
        if (ticket.superseded())
            return outcome; // dropped by the runner; nothing to compose for
        const bool writes = intent != Intent::Preview;
        // A newer request makes these files its own.
        const auto current = [&] {
            return writes && !ticket.superseded();
        };
        CanvasWriter writer(files, background);
        {
            // A picture that cannot be read leaves the files as they are: the desktop keeps
            // its wallpaper rather than get a blank one.
            DeskComposition c = DeskComposer(composer).compose(
                path, choice, places, background,
                [&](qsizetype i, const QImage& canvas) {
                    if (!canvas.isNull() && current())
                        writer.writeMonitor(i, canvas);
                },
                writer.needsSpannedCanvas() ? DeskComposer::Spanned::Composed
                                            : DeskComposer::Spanned::Skipped,
                spannedPlaces);
            outcome.mode = c.mode;
            outcome.preview = std::move(c.preview);
            outcome.pictureError = texts::compositionError(c.error);
            if (c.ok() && !c.spanned.isNull() && current())
                writer.writeSpanned(c.spanned);
        }
        const CanvasWriter::Failure failure = writer.finish();
        outcome.writeError = failure.error;
        outcome.writePath = failure.path;
        if (writes && outcome.pictureError.isEmpty() && outcome.writeError.isEmpty() &&
            !ticket.superseded())
            removeStaleCanvasFiles(folder, files);
        releaseFreedMemory(); // the canvases and the decoded picture are gone now
        return outcome;
    };
}

void ChangeCommand::finish(const Outcome& outcome)
{
    // Only the newest request's outcome comes here: the runner drops the superseded ones.
    finishNewest(outcome);
    // The monitors changed while it was composed: its picture is composed again for them now,
    // unless a newer request is already under way (it asks for that itself when it is done).
    if (!m_runner->requestInFlight() && std::exchange(m_refreshPending, false))
        recomposeForMonitors();
}

void ChangeCommand::finishNewest(const Outcome& outcome)
{
    const bool refresh = outcome.intent == Intent::Refresh;
    if (!refresh)
        m_changing = false;
    const bool drawn = outcome.mode != RenderMode::None || !outcome.pictureError.isEmpty();
    if (drawn && !refresh) {
        if (!outcome.preview.isNull())
            m_preview = outcome.preview;
        m_previewMessage = outcome.pictureError;
        m_changeEnabled = true;
        emit previewChanged();
    }
    if (outcome.intent == Intent::Preview)
        return;
    if (!outcome.pictureError.isEmpty()) {
        report(outcome.pictureError);
    } else if (!outcome.writeError.isEmpty()) {
        report(texts::wallpaperNotSaved(outcome.writePath, outcome.writeError));
    } else if (drawn) {
        m_shownPath = outcome.picture;
        if (outcome.intent != Intent::Prepare)
            installWallpaperFiles(outcome.files);
    }
    if (outcome.intent == Intent::Change) {
        m_schedule.stampChange();
        emit changed();
    }
}

QString ChangeCommand::ensureWallpaperFile()
{
    const QString path = m_services.folder.wallpaperFile();
    if (QFileInfo::exists(path))
        return {};
    QImage canvas(kPlaceholderWidth, kPlaceholderHeight, QImage::Format_RGB32);
    canvas.fill(m_services.colors->resolve(m_options.defaultBackColor()));
    const QString error = saveBmpAtomically(canvas, path);
    if (error.isEmpty())
        return {};
    return texts::wallpaperNotCreated(path, error);
}

bool ChangeCommand::holdsComposedWallpaper() const
{
    // A composed wallpaper has the size of a screen; the first-state file, or one that cannot be
    // read, would replace the user's desktop with something nobody asked for.
    const QSize size = QImageReader(m_services.folder.wallpaperFile(), "bmp").size();
    return size.isValid() && size != QSize(kPlaceholderWidth, kPlaceholderHeight);
}

WallpaperFiles ChangeCommand::filesFor(const QList<Monitor>& monitors) const
{
    // The spanned canvas only for a desktop that shows it: without it, a change on several
    // monitors costs little more than one on the largest of them. Asked at every composition,
    // as the desktop may have changed since the last one.
    WallpaperFiles files = canvasFiles(m_services.folder, monitors);
    if (!m_services.wallpaper || !m_services.wallpaper->takesSpannedCanvas())
        files.spanned.clear();
    return files;
}

WallpaperFiles ChangeCommand::composedFiles() const
{
    // Every monitor's canvas (and the spanned one, for a desktop that takes it), when the files
    // are there at the sizes of the monitors now present; otherwise WallPaper.bmp alone, as
    // with one monitor.
    const QList<Monitor> monitors = m_services.display->monitors();
    const WallpaperFiles all = filesFor(monitors);
    const auto fits = [](const QString& path, QSize size) {
        return QImageReader(path, "bmp").size() == size;
    };
    bool complete =
        all.severalMonitors() && (all.spanned.isEmpty() || fits(all.spanned, all.desk.size()));
    for (const MonitorCanvas& canvas : all.monitors)
        complete = complete && fits(canvas.path, canvas.geometry.size());
    if (complete)
        return all;
    return canvasFiles(m_services.folder, {primaryAlone(monitors)});
}

Monitor ChangeCommand::primaryAlone(const QList<Monitor>& monitors) const
{
    // Asked only here: on some desktops each question about the display is a round trip.
    const DisplayMode mode = m_services.display->current();
    return Monitor{monitors.isEmpty() ? QString() : monitors.first().name,
                   QRect(0, 0, mode.width, mode.height), mode.devicePixelRatio, true};
}

void ChangeCommand::reinstallComposed()
{
    if (!holdsComposedWallpaper()) {
        qCInfo(lcChange) << "WallPaper.bmp holds no composed wallpaper; the desktop keeps its own";
        return;
    }
    installWallpaperFiles(composedFiles());
}

void ChangeCommand::installWallpaperFiles(const WallpaperFiles& files)
{
    const QString path = files.primary;
    if (!m_services.wallpaper) {
        report(texts::noWallpaperSetter(path));
        return;
    }
    QPointer<ChangeCommand> self(this);
    m_services.wallpaper->applyFiles(files, [self, path](const WallpaperResult& result) {
        if (!self)
            return;
        if (result.ok()) {
            self->report({});
            return;
        }
        self->report(texts::wallpaperNotShown(result, path));
    });
    // Some desktops are given the picture's pixels from this thread (the X root window).
    releaseFreedMemory();
}

void ChangeCommand::report(const QString& problem)
{
    // Shown in the window and the tray, never as a box: a timed change that fails every few
    // minutes must not pile up dialogs.
    if (!problem.isEmpty())
        qCWarning(lcChange).noquote() << problem;
    m_problem = problem;
    emit problemChanged();
}

} // namespace vernoa
