#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

class QFileSystemModel;

namespace vernoa {

class AppController;
class TrayIcon;
class HotkeyController;
class MainWindow;

// Keeps the main window a mirror of the controller's model and forwards what the user does
// with the window: closing it asks the controller, minimising hides it, edits of the controls
// that hold settings go back into the model.
class MainWindowBinder : public QObject
{
    Q_OBJECT
public:
    MainWindowBinder(MainWindow* window, AppController* controller, QObject* parent = nullptr);

    // The notification-area icon mirrors the timer state and tells failed changes.
    void setTray(TrayIcon* tray);

    // Key presses in the hotkey field go to the hotkey's capture.
    void setHotkey(HotkeyController* hotkey) { m_hotkey = hotkey; }

    // Mirrors the model into the window.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void placeWindow();

    void refreshBrowser();
    void showPreview();
    void revealFolder();

    MainWindow* m_window;
    TrayIcon* m_tray = nullptr;
    HotkeyController* m_hotkey = nullptr;
    QString m_toldProblem;
    QFileSystemModel* m_folders = nullptr;
    QString m_treeRoot;
    QString m_treeFolder;
    QDeadlineTimer m_revealUntil;
    static constexpr int kRevealMilliseconds = 3000;
    AppController* m_controller;
    bool m_updating = false;
};

} // namespace vernoa
