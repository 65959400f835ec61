#pragma once

#include "CompositionRunner.h"
#include "ProgramFolder.h"
#include "platform/WallpaperSetter.h"
#include "wallpaper/CanvasComposer.h"
#include "wallpaper/Rotation.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vernoa {

class BrowserSelection;
class ChangeSchedule;
class DisplayQuery;
class LayoutOptions;
struct Monitor;
class SystemColors;
class WallpaperSetter;

// Every way a picture reaches the desktop: composing the selected entry for the preview, the
// change command, a double-click's direct change, the preparation of the next wallpaper at exit,
// composing the picture on the desktop again when the monitors change, and handing the files to
// the desktop.
//
// Each monitor gets a canvas of its own size (CanvasFiles.h names the files); the preview is the
// primary monitor's. With one monitor that is WallPaper.bmp alone.
//
// Decoding, composing and writing WallPaper.bmp run on a worker thread; the window's thread only
// starts the work and takes the preview and the outcome. The effects of a change keep their
// order: the picture is composed, WallPaper.bmp written, the desktop told, the change stamped.
// A newer request supersedes one still running: its result is dropped and never reaches the
// desktop, so a burst of requests ends on the last picture asked for (CompositionRunner keeps
// that rule; a superseded composition writes no file once it knows). Two kinds of work wait
// instead of superseding: the picture composed again for changed monitors waits for a
// composition under way, and the preparation at exit for everything asked before it. Nothing
// screen-sized is kept once a composition is done.
class ChangeCommand : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        ProgramFolder folder;
        DisplayQuery* display = nullptr;
        SystemColors* colors = nullptr;
        // How the desktop is told; none where no backend is available.
        WallpaperSetter* wallpaper = nullptr;
        // Compose on a worker thread; otherwise each composition is done before the request
        // returns (tests that follow one request at a time).
        bool inBackground = false;
    };

    // The wallpaper file as it is first made, before anything was composed.
    static constexpr int kPlaceholderWidth = 81;
    static constexpr int kPlaceholderHeight = 33;

    ChangeCommand(Services services, BrowserSelection& browser, const LayoutOptions& options,
                  ChangeSchedule& schedule, QObject* parent = nullptr);
    ~ChangeCommand() override;

    // The selection's reaction: the selected picture composed for the preview. While held,
    // compositions are only noted, and releasing the hold composes once if one is still wanted
    // (a change asked for meanwhile composes its own picture, and that is the one shown).
    void composeSelected();
    void holdCompositions(bool hold);

    // The change command: the next picture by `order`, written to WallPaper.bmp, shown by the
    // desktop, and the moment stamped. Nothing at all with an empty list.
    void changeNow(ChangeOrder order);
    // A double-click on an entry: that picture at once; the rotation is not moved.
    void applyEntry(int index);
    // At exit: the next picture into WallPaper.bmp, the desktop not told. A composition still
    // running finishes first (a change asked for just before the end reaches the desktop), so
    // nothing is written after the prepared picture. Done before it returns.
    void prepareNext(ChangeOrder order);
    // The monitors changed: the picture on the desktop is composed again for the monitors now
    // present and given to the desktop. Not a change: the rotation stays and nothing is
    // stamped. Waits for a composition still running; nothing when no picture of this program
    // is on the desktop.
    void recomposeForMonitors();
    // The picture that WallPaper.bmp holds, as the stored settings name it at the start, so the
    // monitors' canvases can be composed again before the first change. Ignored when the file
    // holds no composed wallpaper.
    void noteShownPicture(const QString& path);
    const QString& shownPicture() const { return m_shownPath; }
    // True while a change (not only a preview) is being composed.
    bool isChanging() const { return m_changing; }
    // Waits until no composition is running and hands its outcome to the window's thread
    // (tests, and the end of the program).
    void waitForIdle();

    // Makes WallPaper.bmp, the canvas in its first state, when the program folder has none.
    // Returns what went wrong, empty when all is well.
    QString ensureWallpaperFile();
    // Gives WallPaper.bmp to the desktop again, when it holds a wallpaper this program composed
    // (a desktop that forgets its wallpaper when it restarts). Never the first-state file.
    void reinstallComposed();

    const QImage& preview() const { return m_preview; }
    // Why the selected picture could not be read; empty when it could.
    const QString& previewMessage() const { return m_previewMessage; }
    // The change button works from the first composition on.
    bool changeEnabled() const { return m_changeEnabled; }
    // Why the last change did not reach the desktop; empty when it did.
    const QString& problem() const { return m_problem; }

signals:
    void previewChanged();
    void problemChanged();
    // A change was stamped as the last one.
    void changed();

private:
    enum class Intent
    {
        Preview, // the selection changed: the preview only
        Change,  // written, given to the desktop and stamped
        Prepare, // written only (at exit)
        Refresh, // the picture on the desktop, for the monitors now present; not stamped
    };
    struct Outcome;

    void start(Intent intent, const QString& path);
    std::function<Outcome(const CompositionRunner::Ticket&)> work(Intent intent,
                                                                  const QString& path);
    void finish(const Outcome& outcome);
    void finishNewest(const Outcome& outcome);
    void installWallpaperFiles(const WallpaperFiles& files);
    bool holdsComposedWallpaper() const;
    WallpaperFiles filesFor(const QList<Monitor>& monitors) const;
    WallpaperFiles composedFiles() const;
    // The primary monitor alone at the display's size, as with one monitor, named as the first
    // of `monitors` if there is one.
    Monitor primaryAlone(const QList<Monitor>& monitors) const;
    void report(const QString& problem);

    Services m_services;
    BrowserSelection& m_browser;
    const LayoutOptions& m_options;
    ChangeSchedule& m_schedule;
    CanvasComposer m_composer;
    // Where the compositions run; the newest request wins.
    std::unique_ptr<CompositionRunner> m_runner;
    QImage m_preview;
    QString m_previewMessage;
    QString m_problem;
    bool m_changeEnabled = false;
    bool m_changing = false;
    bool m_hold = false;
    bool m_pending = false;
    bool m_refreshPending = false; // the monitors changed while a composition was under way
    QString m_shownPath;           // the picture on the desktop, as this program put it there
};

} // namespace vernoa
