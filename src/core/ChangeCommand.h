#pragma once

#include "ProgramFolder.h"
#include "wallpaper/CanvasComposer.h"
#include "wallpaper/Rotation.h"

#include <QImage>
#include <QObject>
#include <QString>

namespace vernoa {

class BrowserSelection;
class ChangeSchedule;
class DisplayQuery;
class LayoutOptions;
class SystemColors;
class WallpaperSetter;

// Every way a picture reaches the desktop: composing the selected entry onto the canvas and
// the preview, the change command, a double-click's direct change, the preparation of the next
// wallpaper at exit, and handing WallPaper.bmp to the desktop.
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
    };

    // The wallpaper file as it is first made, before anything was composed.
    static constexpr int kPlaceholderWidth = 81;
    static constexpr int kPlaceholderHeight = 33;

    ChangeCommand(Services services, BrowserSelection& browser, const LayoutOptions& options,
                  ChangeSchedule& schedule, QObject* parent = nullptr);
    ~ChangeCommand() override;

    // The selection's reaction: the selected picture onto the canvas and the preview. While
    // held, compositions are only noted, and releasing the hold composes once if one was asked.
    void composeSelected();
    void holdCompositions(bool hold);

    // The change command: the next picture by `order`, written to WallPaper.bmp, shown by the
    // desktop, and the moment stamped. Nothing at all with an empty list.
    void changeNow(ChangeOrder order);
    // A double-click on an entry: that picture at once; the rotation is not moved.
    void applyEntry(int index);
    // At exit: the next picture into WallPaper.bmp, the desktop not told.
    void prepareNext(ChangeOrder order);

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
    bool writeCanvas();
    void applyWallpaper();
    void installWallpaperFile();
    void report(const QString& problem);

    Services m_services;
    BrowserSelection& m_browser;
    const LayoutOptions& m_options;
    ChangeSchedule& m_schedule;
    CanvasComposer m_composer;
    QImage m_canvas;       // the composed canvas until it is written
    QString m_canvasError; // why the selected picture could not be composed
    QImage m_preview;
    QString m_previewMessage;
    QString m_problem;
    bool m_changeEnabled = false;
    bool m_hold = false;
    bool m_pending = false;
};

} // namespace vernoa
