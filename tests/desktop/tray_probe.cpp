// The tray icon as the program uses it, for the live tests: the adapter wired to a change
// schedule the way the application controller wires them, driven by the real tray host.
//
// Reports on stdout, one line each: "ready plan=<plan> shown=<0|1> menu=<0|1>",
// "available <0|1>", "toggle", "timer <on|off>", "show", "change", "quit", and the answers
// to the commands it reads on stdin: "ping" -> "pong", "geometry" -> "geometry x y w h",
// "winid" -> "winid <id>", "fail <message>" -> "failure shown|not-shown", "tooltip <text>"
// (sets the tooltip), "tip" -> "tip <0|1> <text>" (whether a tooltip is on screen, and its
// text), "exit" (removes the icon and ends).
#include "desktop/TrayIcon.h"
#include "schedule/ChangeSchedule.h"

#include <QApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QToolTip>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

using namespace vernoa;

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The window Qt docks into the XEmbed tray (0 on a D-Bus tray, where there is none).
WId trayWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QSystemTrayIconSys"))
            return w->winId();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    ChangeSchedule schedule([] { return QDateTime::currentDateTime(); }, QStringLiteral("10"));
    TrayIcon tray;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vernoa tray probe window"));
    window.resize(200, 100);

    auto mirror = [&] {
        tray.setTimerOn(schedule.icon() == TimerIcon::On);
        tray.setToolTip(schedule.toolTip());
    };
    QObject::connect(&schedule, &ChangeSchedule::stateChanged, mirror);
    QObject::connect(&schedule, &ChangeSchedule::changeDue, [&] {
        say(QStringLiteral("change"));
        schedule.stampChange();
    });
    QObject::connect(&tray, &TrayIcon::toggleTimerRequested, [&] {
        say(QStringLiteral("toggle"));
        schedule.toggleTimer();
        say(QStringLiteral("timer ") + (schedule.isTimerEnabled() ? "on" : "off"));
    });
    QObject::connect(&tray, &TrayIcon::showWindowRequested, [&] {
        say(QStringLiteral("show"));
        window.showNormal();
    });
    QObject::connect(&tray, &TrayIcon::changeNowRequested, [&] {
        say(QStringLiteral("change"));
        schedule.stampChange();
    });
    QObject::connect(&tray, &TrayIcon::quitRequested, [&] {
        say(QStringLiteral("quit"));
        tray.remove();
        QApplication::quit();
    });
    QObject::connect(&tray, &TrayIcon::availabilityChanged,
                     [](bool available) { say(QStringLiteral("available %1").arg(available)); });

    schedule.stampStart();
    schedule.setTimerEnabled(false);
    const bool shown = tray.show();
    say(QStringLiteral("ready plan=%1 shown=%2 menu=%3")
            .arg(QString::fromLatin1(trayPlanName(tray.plan())))
            .arg(shown)
            .arg(tray.hasMenu()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line == QLatin1String("ping")) {
                say(QStringLiteral("pong"));
            } else if (line == QLatin1String("geometry")) {
                const QRect g = tray.systemTrayIcon() ? tray.systemTrayIcon()->geometry() : QRect();
                say(QStringLiteral("geometry %1 %2 %3 %4")
                        .arg(g.x())
                        .arg(g.y())
                        .arg(g.width())
                        .arg(g.height()));
            } else if (line == QLatin1String("winid")) {
                say(QStringLiteral("winid %1").arg(trayWindow()));
            } else if (line == QLatin1String("tip")) {
                say(QStringLiteral("tip %1 %2").arg(QToolTip::isVisible()).arg(QToolTip::text()));
            } else if (line.startsWith(QLatin1String("tooltip "))) {
                tray.setToolTip(line.mid(8));
            } else if (line.startsWith(QLatin1String("fail "))) {
                const bool shown = tray.showFailure(line.mid(5));
                say(QStringLiteral("failure ") + (shown ? "shown" : "not-shown"));
            } else if (line == QLatin1String("exit")) {
                tray.remove();
                QApplication::quit();
            }
        }
    });
    return QApplication::exec();
}
