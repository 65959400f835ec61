/*
 * Builds the main window and its binder only once the controller's model says the window is
 * visible. build ignores repeat calls, and once it has run, the prompts take the window as their
 * parent.
 */
#include "MainWindowHost.h"

#include "MainWindow.h"
#include "MainWindowBinder.h"
#include "MessageBoxPrompts.h"
#include "core/AppController.h"

namespace vernoa {

MainWindowHost::MainWindowHost(AppController* controller, HotkeyController* hotkey,
                               MessageBoxPrompts* prompts, QObject* parent)
    : QObject(parent), m_controller(controller), m_hotkey(hotkey), m_prompts(prompts)
{
    connect(controller, &AppController::windowChanged, this, [this] {
        if (m_controller->model().windowVisible)
            build();
    });
    if (controller->model().windowVisible)
        build();
}

MainWindowHost::~MainWindowHost()
{
    // The prompts are not owned here, so their parent is cleared before the owned window goes with
    // this host, leaving no pointer to it.
    if (m_prompts && m_window)
        m_prompts->setParent(nullptr);
}

void MainWindowHost::build()
{
    if (m_window)
        return;
    m_window = std::make_unique<MainWindow>();
    m_binder = std::make_unique<MainWindowBinder>(m_window.get(), m_controller);
    if (m_hotkey)
        m_binder->setHotkey(m_hotkey);
    if (m_prompts)
        m_prompts->setParent(m_window.get());
}

} // namespace vernoa
