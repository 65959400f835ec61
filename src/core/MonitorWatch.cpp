/*
 * Debounces screen changes. Each notification restarts a single-shot timer, and settled fires only
 * after the full settle time passes with no new notification. watchScreens connects the
 * application's screen signals and each screen's geometry signal, including screens added later.
 */
#include "MonitorWatch.h"

#include <QGuiApplication>
#include <QScreen>

namespace vernoa {

MonitorWatch::MonitorWatch(std::chrono::milliseconds settleTime, QObject* parent) : QObject(parent)
{
    // Single-shot, so a burst ends in one settled signal.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleTime);
    connect(&m_settle, &QTimer::timeout, this, &MonitorWatch::settled);
}

void MonitorWatch::watchScreens()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a QGuiApplication, nothing is watched.
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        followScreen(screen);
        noteChange();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &MonitorWatch::noteChange);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &MonitorWatch::noteChange);
    for (QScreen* screen : QGuiApplication::screens())
        followScreen(screen);
}

void MonitorWatch::followScreen(QScreen* screen)
{
    // A new mode or place; a new scale comes with a new logical geometry.
    connect(screen, &QScreen::geometryChanged, this, &MonitorWatch::noteChange);
}

void MonitorWatch::noteChange()
{
    // Starting an active timer restarts it with the full interval.
    m_settle.start();
}

} // namespace vernoa
