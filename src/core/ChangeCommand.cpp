#include "ChangeCommand.h"

#include "BrowserSelection.h"
#include "CompositionRunner.h"
#include "LayoutOptions.h"
#include "WallpaperFile.h"
#include "platform/DisplayQuery.h"
#include "platform/MemoryRelease.h"
#include "platform/NativeFiles.h"
#include "platform/SystemColors.h"
#include "platform/WallpaperSetter.h"
#include "schedule/ChangeSchedule.h"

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
    quint64 id = 0;
    Intent intent = Intent::Preview;
    bool skipped = false; // superseded before it began
    RenderMode mode = RenderMode::None;
    QImage preview;
    QString pictureError; // the picture could not be read
    QString writeError;   // WallPaper.bmp could not be written
};

ChangeCommand::ChangeCommand(Services services, BrowserSelection& browser,
                             const LayoutOptions& options, ChangeSchedule& schedule,
                             QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_browser(browser), m_options(options),
      m_schedule(schedule)
{
    if (m_services.inBackground) {
        // One worker: a superseded composition that is already running finishes on its own,
        // and the ones queued behind it are skipped.
        m_worker = std::make_unique<CompositionRunner>();
    }
}

ChangeCommand::~ChangeCommand()
{
    ++*m_latest;
    m_worker.reset(); // waits for a composition still running
}

void ChangeCommand::waitForIdle()
{
    if (m_worker)
        m_worker->waitForIdle();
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
    start(Intent::Preview);
}

void ChangeCommand::changeNow(ChangeOrder order)
{
    if (!m_browser.advance(order)) {
        // Nothing changes, not even the time of the last change; a folder that went away is
        // told, as it is not the user's empty folder.
        if (!m_browser.folder().isEmpty() && !NativeFiles::isFolder(m_browser.folder()))
            report(QStringLiteral("フォルダ %1 が見つかりません。")
                       .arg(QDir::toNativeSeparators(m_browser.folder())));
        return;
    }
    start(Intent::Change);
}

void ChangeCommand::applyEntry(int index)
{
    if (index < 0 || index >= m_browser.count())
        return;
    // The selection and the random cycle stay as they are.
    m_browser.select(index);
    start(Intent::Change);
}

void ChangeCommand::prepareNext(ChangeOrder order)
{
    // The next picture goes into WallPaper.bmp without telling the desktop: it shows it the
    // next time it loads its wallpaper, and the stored selection continues from it. A change
    // still on the worker would otherwise write its picture over the prepared one.
    waitForIdle();
    if (!m_browser.advance(order))
        return;
    start(Intent::Prepare);
}

void ChangeCommand::start(Intent intent)
{
    // A picture removed since the list was read: told, and no change is stamped.
    if (intent == Intent::Change && !NativeFiles::exists(m_browser.selectedPath())) {
        report(QStringLiteral("画像 %1 が見つかりません。")
                   .arg(QDir::toNativeSeparators(m_browser.selectedPath())));
        return;
    }
    // A change composes its own picture: a preview still waiting for the hold is not needed.
    if (intent != Intent::Preview)
        m_pending = false;
    m_changing = intent == Intent::Change;
    std::function<Outcome()> job = work(intent);
    // The end of the program does not wait for the event loop.
    if (!m_worker || intent == Intent::Prepare) {
        finish(job());
        return;
    }
    m_worker->post([this, job = std::move(job)]() -> std::function<void()> {
        return [this, outcome = job()] {
            finish(outcome);
        };
    });
}

std::function<ChangeCommand::Outcome()> ChangeCommand::work(Intent intent)
{
    // Everything the worker needs is taken now, on the window's thread.
    const quint64 id = ++*m_latest;
    const DisplayMode mode = m_services.display->current();
    return [id, intent, latest = m_latest, composer = m_composer, path = m_browser.selectedPath(),
            choice = m_options.choice(), screen = QSize(mode.width, mode.height),
            background = m_services.colors->resolve(m_options.backColor()),
            file = m_services.folder.wallpaperFile()] {
        Outcome outcome;
        outcome.id = id;
        outcome.intent = intent;
        if (latest->load() != id) {
            outcome.skipped = true;
            return outcome;
        }
        {
            Composition c = composer.compose(path, choice, screen, background);
            outcome.mode = c.mode;
            outcome.preview = std::move(c.preview);
            outcome.pictureError = c.error;
            // A picture that cannot be read leaves WallPaper.bmp as it is: the desktop keeps its
            // wallpaper rather than get a blank one.
            if (intent != Intent::Preview && c.ok() && !c.canvas.isNull() && latest->load() == id)
                outcome.writeError = saveBmpAtomically(c.canvas, file);
        }
        releaseFreedMemory(); // the canvas and the decoded picture are gone now
        return outcome;
    };
}

void ChangeCommand::finish(const Outcome& outcome)
{
    if (outcome.skipped || outcome.id != m_latest->load())
        return; // superseded: it never reaches the window or the desktop
    m_changing = false;
    const bool drawn = outcome.mode != RenderMode::None || !outcome.pictureError.isEmpty();
    if (drawn) {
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
        const QString path = m_services.folder.wallpaperFile();
        report(QStringLiteral("壁紙ファイル %1 を保存できません: %2")
                   .arg(QDir::toNativeSeparators(path), outcome.writeError));
    } else if (drawn && outcome.intent == Intent::Change) {
        installWallpaperFile();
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
    return QStringLiteral("壁紙ファイル %1 を作成できません: %2")
        .arg(QDir::toNativeSeparators(path), error);
}

void ChangeCommand::reinstallComposed()
{
    // A composed wallpaper has the size of a screen; the first-state file, or one that cannot be
    // read, would replace the user's desktop with something nobody asked for.
    const QSize size = QImageReader(m_services.folder.wallpaperFile(), "bmp").size();
    if (!size.isValid() || size == QSize(kPlaceholderWidth, kPlaceholderHeight)) {
        qCInfo(lcChange) << "WallPaper.bmp holds no composed wallpaper; the desktop keeps its own";
        return;
    }
    installWallpaperFile();
}

void ChangeCommand::installWallpaperFile()
{
    const QString path = m_services.folder.wallpaperFile();
    if (!m_services.wallpaper) {
        report(QStringLiteral("この環境では壁紙を設定できません。壁紙は %1 に保存しました。")
                   .arg(QDir::toNativeSeparators(path)));
        return;
    }
    QPointer<ChangeCommand> self(this);
    m_services.wallpaper->apply(path, [self, path](const WallpaperResult& result) {
        if (!self)
            return;
        if (result.ok()) {
            self->report({});
            return;
        }
        QString text = result.reason;
        if (result.outcome == WallpaperOutcome::Unsupported)
            text +=
                QStringLiteral("\n壁紙は %1 に保存しました。").arg(QDir::toNativeSeparators(path));
        self->report(text);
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
