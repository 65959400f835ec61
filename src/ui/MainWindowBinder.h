#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

namespace vernoa {

class AppController;
class FolderTreeModel;
class HotkeyController;
class MainWindow;

// Keeps the main window a mirror of the controller's model and forwards what the user does
// with the window: closing it asks the controller, minimising hides it, edits of the controls
// that hold settings go back into the model. Built with the window, it shows the state as it is
// then.
class MainWindowBinder : public QObject
{
    Q_OBJECT
public:
    MainWindowBinder(MainWindow* window, AppController* controller, QObject* parent = nullptr);

    // The hotkey's field and boxes mirror it, and what the user does with them goes to it.
    void setHotkey(HotkeyController* hotkey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void placeWindow();

    void refreshWindow();
    void refreshOptions();
    void refreshBrowser();
    void refreshSchedule();
    void refreshPreview();
    void refreshHotkey();
    void revealFolder();

    // A modifier key pressed in the hotkey field and not yet let go.
    struct HeldKey
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 nativeScanCode;
        quint32 nativeVirtualKey;
    };

    MainWindow* m_window;
    HotkeyController* m_hotkey = nullptr;
    std::optional<HeldKey> m_heldModifier;
    int m_timerIcon = -1; // the window's icon: -1 none yet, 0 off, 1 on
    FolderTreeModel* m_folders = nullptr;
    QString m_treeRoot;
    QString m_treeFolder;
    AppController* m_controller;
};

} // namespace vernoa
