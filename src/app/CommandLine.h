#pragma once

#include "platform/LoginStart.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace vernoa {

// What a start asks of the running Vernoa. A start with no command asks to see the window
// when another Vernoa already runs, and nothing more when it is the first.
enum class InstanceCommand
{
    None,
    Show,
    Change,
    TimerOn,
    TimerOff,
    TimerToggle,
    Quit,
};

// The words the commands travel as between two starts.
QString commandWord(InstanceCommand command);
std::optional<InstanceCommand> commandFromWord(const QString& word);

// Vernoa's command line, read before anything else starts: --help and --version need no
// display and touch no file.
class CommandLine
{
public:
    enum class Action
    {
        Run,       // start, or hand command() to the running Vernoa
        Help,      // print helpText()
        Version,   // print versionText()
        Autostart, // turn the start at sign-in on or off (autostart())
        Error,     // print errorText() and exit with kUsageExitCode
    };
    static constexpr int kUsageExitCode = 2;

    explicit CommandLine(QString version);

    // `arguments` as main() got them, the program's name first. Qt's own options (-platform,
    // -session, -display, ...) are left for the application to read.
    Action parse(const QStringList& arguments);

    Action action() const { return m_action; }
    InstanceCommand command() const { return m_command; }
    bool autostart() const { return m_autostart; }
    QString errorText() const { return m_error; }
    QString helpText() const;
    QString versionText() const;
    // What --autostart on|off tells on the terminal once done (or not).
    static QString loginStartText(bool on, const LoginStart::Result& result);

private:
    Action fail(const QString& text);

    QString m_version;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_versionOption;
    QCommandLineOption m_change;
    QCommandLineOption m_timer;
    QCommandLineOption m_show;
    QCommandLineOption m_quit;
    QCommandLineOption m_autostartOption;
    Action m_action = Action::Run;
    InstanceCommand m_command = InstanceCommand::None;
    bool m_autostart = false;
    QString m_error;
};

} // namespace vernoa
