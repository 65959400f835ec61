#include "ChangeCommand.h"

#include "BrowserSelection.h"
#include "LayoutOptions.h"
#include "WallpaperFile.h"
#include "platform/DisplayQuery.h"
#include "platform/SystemColors.h"
#include "platform/WallpaperSetter.h"
#include "schedule/ChangeSchedule.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPointer>

namespace vernoa {

Q_LOGGING_CATEGORY(lcChange, "vernoa.core.change", QtWarningMsg)

ChangeCommand::ChangeCommand(Services services, BrowserSelection& browser,
                             const LayoutOptions& options, ChangeSchedule& schedule,
                             QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_browser(browser), m_options(options),
      m_schedule(schedule)
{
}

ChangeCommand::~ChangeCommand() = default;

void ChangeCommand::holdCompositions(bool hold)
{
    m_hold = hold;
    if (!hold && m_pending)
        composeSelected();
}

void ChangeCommand::composeSelected()
{
    m_pending = m_hold;
    if (m_hold)
        return;
    const QString path = m_browser.selectedPath();
    if (path.isEmpty())
        return; // nothing selected: the canvas and the preview stay as they are
    const DisplayMode mode = m_services.display->current();
    Composition c = m_composer.compose(path, m_options.choice(), QSize(mode.width, mode.height),
                                       m_services.colors->resolve(m_options.backColor()));
    if (c.mode == RenderMode::None && c.ok())
        return; // no layout chosen yet: nothing is drawn
    m_canvas = std::move(c.canvas);
    m_canvasError = c.error;
    if (!c.preview.isNull())
        m_preview = std::move(c.preview);
    m_previewMessage = c.error;
    m_changeEnabled = true;
    emit previewChanged();
}

void ChangeCommand::changeNow(ChangeOrder order)
{
    if (!m_browser.advance(order))
        return; // nothing changes, not even the time of the last change
    composeSelected();
    applyWallpaper();
    m_schedule.stampChange();
    emit changed();
}

void ChangeCommand::applyEntry(int index)
{
    if (index < 0 || index >= m_browser.count())
        return;
    if (index != m_browser.selected()) {
        m_browser.select(index);
        composeSelected();
    }
    // The selection and the random cycle stay as they are.
    applyWallpaper();
    m_schedule.stampChange();
    emit changed();
}

void ChangeCommand::prepareNext(ChangeOrder order)
{
    // The next picture goes into WallPaper.bmp without telling the desktop: it shows it the
    // next time it loads its wallpaper, and the stored selection continues from it.
    if (!m_browser.advance(order))
        return;
    composeSelected();
    writeCanvas();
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

bool ChangeCommand::writeCanvas()
{
    if (m_canvas.isNull())
        composeSelected(); // the canvas is let go after each change; make it again
    if (!m_canvasError.isEmpty()) {
        // A picture that cannot be read: keep the desktop as it is rather than install a blank.
        report(m_canvasError);
        return false;
    }
    if (m_canvas.isNull())
        return false;
    const QString path = m_services.folder.wallpaperFile();
    const QString error = saveBmpAtomically(m_canvas, path);
    if (!error.isEmpty()) {
        report(QStringLiteral("壁紙ファイル %1 を保存できません: %2")
                   .arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    // The canvas is screen-sized; the program lives all day in the tray, so it does not keep it.
    m_canvas = QImage();
    return true;
}

void ChangeCommand::applyWallpaper()
{
    if (writeCanvas())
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
