#pragma once

#include <QObject>

#include <memory>

namespace vernoa {

class AppController;
class HotkeyController;
class MainWindow;
class MainWindowBinder;
class MessageBoxPrompts;

// The main window, built the first time it is to be seen. A program that starts hidden in the
// notification area, as every start but the first does, builds no controls, loads no fonts and
// reads no folder tree until the user opens the window; once built, the window stays and its
// binder keeps it a mirror of the controller. Message boxes are centred on it from then on.
class MainWindowHost : public QObject
{
    Q_OBJECT
public:
    MainWindowHost(AppController* controller, HotkeyController* hotkey, MessageBoxPrompts* prompts,
                   QObject* parent = nullptr);
    ~MainWindowHost() override;

    // Builds the window now if it is not built yet (where the platform needs it from the start).
    void build();

    // Null until built.
    MainWindow* window() const { return m_window.get(); }

private:
    AppController* m_controller;
    HotkeyController* m_hotkey;
    MessageBoxPrompts* m_prompts;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<MainWindowBinder> m_binder;
};

} // namespace vernoa
