/*
 * Turns the program's arguments into one action (run, help, version, autostart or error) plus at
 * most one command for the running instance, and maps those commands to and from the words that
 * name them. Qt's own options are removed before QCommandLineParser sees the list, because the
 * parser rejects options it was not given. Each parse() call resets the action, command, autostart
 * flag and error first, so one CommandLine can parse more than once. loginStartText turns the
 * result of turning sign-in start on or off into one line of output.
 */
#include "CommandLine.h"

#include <array>

namespace vernoa {

namespace {
struct CommandWord
{
    InstanceCommand command;
    const char* word;
};
// This one table serves both commandWord and commandFromWord, so one added entry gives both
// directions. InstanceCommand::None has no word.
constexpr std::array kWords{
    CommandWord{InstanceCommand::Show, "show"},
    CommandWord{InstanceCommand::Change, "change"},
    CommandWord{InstanceCommand::TimerOn, "timer-on"},
    CommandWord{InstanceCommand::TimerOff, "timer-off"},
    CommandWord{InstanceCommand::TimerToggle, "timer-toggle"},
    CommandWord{InstanceCommand::Quit, "quit"},
};

// The options QGuiApplication and QApplication read themselves; those in the first list take
// a value. A restart by the session manager passes -session, for example.
const QStringList kQtOptionsWithValue = {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("session"),
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
    QStringLiteral("name"),
    QStringLiteral("title"),
};
// These names take no value. Written with "=value", a flag is not removed here; it is kept and
// reaches the parser as an option it does not know.
const QStringList kQtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),
};

// The arguments without Qt's own options, which the application reads from argv.
QStringList withoutQtOptions(const QStringList& arguments)
{
    // Index 0, the program name, is always kept. For example, ["vernoa", "-session", "abc",
    // "-style=fusion", "--change"] keeps ["vernoa", "--change"]. Words not starting with '-', and
    // "--" itself, are kept as they are.
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--")) {
            kept << argument;
            continue;
        }
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool inlineValue = equals >= 0;
        if (inlineValue)
            name.truncate(equals);
        if (kQtFlags.contains(name) && !inlineValue)
            continue;
        if (kQtOptionsWithValue.contains(name)) {
            // The next argument is skipped as this option's value. If the option is last, the loop
            // simply ends.
            if (!inlineValue)
                ++i; // its value
            continue;
        }
        kept << argument;
    }
    return kept;
}
} // namespace

// Returns an empty string for a command with no word, such as None.
QString commandWord(InstanceCommand command)
{
    for (const CommandWord& w : kWords) {
        if (w.command == command)
            return QString::fromLatin1(w.word);
    }
    return {};
}

// The match is exact and case-sensitive, so "Show" gives nullopt.
std::optional<InstanceCommand> commandFromWord(const QString& word)
{
    for (const CommandWord& w : kWords) {
        if (word == QLatin1String(w.word))
            return w.command;
    }
    return std::nullopt;
}

// Only --timer and --autostart take a value, named by their third argument; the others are flags.
CommandLine::CommandLine(QString version)
    : m_version(std::move(version)), m_help({QStringLiteral("h"), QStringLiteral("help")},
                                            QStringLiteral("Show this help and exit.")),
      m_versionOption({QStringLiteral("v"), QStringLiteral("version")},
                      QStringLiteral("Show the version and exit.")),
      m_change(QStringLiteral("change"),
               QStringLiteral("Change the wallpaper now, as the change button does.")),
      m_timer(QStringLiteral("timer"),
              QStringLiteral("Turn timed changes on or off, or toggle them as the tray icon's "
                             "click does."),
              QStringLiteral("on|off|toggle")),
      m_show(QStringLiteral("show"), QStringLiteral("Show the window.")),
      m_quit(QStringLiteral("quit"),
             QStringLiteral("End the running Vernoa without asking; its settings are written. "
                            "Does nothing when none runs.")),
      m_autostartOption(QStringLiteral("autostart"),
                        QStringLiteral("Start Vernoa when you sign in, or stop doing so."),
                        QStringLiteral("on|off"))
{
    m_parser.setApplicationDescription(
        QStringLiteral("Vernoa (ヴェルノア) changes the desktop wallpaper to the next picture of a "
                       "folder.\n"
                       "Only one Vernoa runs per user and program folder: a second start hands "
                       "its command to the running one and exits; with no command it shows the "
                       "running one's window.\n"
                       "--change, --timer and --show start Vernoa when none runs, then act."));
    m_parser.addOptions(
        {m_help, m_versionOption, m_change, m_timer, m_show, m_quit, m_autostartOption});
}

// This stores the message and returns Error, so each check can be written as "return fail(...)".
CommandLine::Action CommandLine::fail(const QString& text)
{
    m_error = text;
    m_action = Action::Error;
    return m_action;
}

// Every field is reset before parsing, so nothing from an earlier call can leak into this result.
CommandLine::Action CommandLine::parse(const QStringList& arguments)
{
    m_action = Action::Run;
    m_command = InstanceCommand::None;
    m_autostart = false;
    m_error.clear();
    // This covers unknown options and options with a missing value, using the parser's own text.
    if (!m_parser.parse(withoutQtOptions(arguments)))
        return fail(m_parser.errorText());
    if (!m_parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument: %1")
                        .arg(m_parser.positionalArguments().constFirst()));
    // Help and version are checked before the duplicate and one-command rules, so "--help --change
    // --change" still gives Help.
    if (m_parser.isSet(m_help))
        return m_action = Action::Help;
    if (m_parser.isSet(m_versionOption))
        return m_action = Action::Version;

    // Each option once, and one command at a time: two would race each other.
    QStringList given;
    // optionNames() lists each occurrence in the order found, and "--timer on" and "--timer=on"
    // both appear as "timer". A repeated option therefore shows up twice here.
    for (const QString& name : m_parser.optionNames()) {
        if (given.contains(name))
            return fail(QStringLiteral("--%1 is given more than once.").arg(name));
        given << name;
    }
    // After the duplicate check, more than one name means two different options were given.
    if (given.size() > 1)
        return fail(QStringLiteral("Give one of --change, --timer, --show, --quit or "
                                   "--autostart at a time."));

    if (m_parser.isSet(m_autostartOption)) {
        const QString value = m_parser.value(m_autostartOption);
        if (value != QLatin1String("on") && value != QLatin1String("off"))
            return fail(QStringLiteral("--autostart takes on or off, not \"%1\".").arg(value));
        // Any value other than on or off was rejected just above, so this comparison only chooses
        // between those two.
        m_autostart = value == QLatin1String("on");
        return m_action = Action::Autostart;
    }
    if (m_parser.isSet(m_timer)) {
        const QString value = m_parser.value(m_timer);
        if (value == QLatin1String("on"))
            m_command = InstanceCommand::TimerOn;
        else if (value == QLatin1String("off"))
            m_command = InstanceCommand::TimerOff;
        else if (value == QLatin1String("toggle"))
            m_command = InstanceCommand::TimerToggle;
        else
            return fail(QStringLiteral("--timer takes on, off or toggle, not \"%1\".").arg(value));
    } else if (m_parser.isSet(m_change)) {
        m_command = InstanceCommand::Change;
    } else if (m_parser.isSet(m_show)) {
        m_command = InstanceCommand::Show;
    } else if (m_parser.isSet(m_quit)) {
        m_command = InstanceCommand::Quit;
    }
    // With no option set, the result is Run with command None, which starts the program or shows
    // the running one.
    return m_action;
}

QString CommandLine::helpText() const
{
    return m_parser.helpText();
}

QString CommandLine::versionText() const
{
    return QStringLiteral("Vernoa %1\n").arg(m_version);
}

} // namespace vernoa

namespace vernoa {

// Failed, and any status not listed in the switch, fall through to the error text below. For
// example, Failed with on, where "x" and systemText "y" gives "vernoa: cannot set Vernoa to start
// at sign-in: x: y" and a newline. Empty parts are left out together with their ": ".
QString CommandLine::loginStartText(bool on, const LoginStart::Result& result)
{
    switch (result.code) {
    case LoginStart::Status::Done:
        return on ? QStringLiteral("Vernoa starts when you sign in (%1).\n").arg(result.where)
                  : QStringLiteral("Vernoa no longer starts when you sign in.\n");
    case LoginStart::Status::Unsupported:
        return QStringLiteral("vernoa: starting at sign-in is not available on this system.\n");
    case LoginStart::Status::Failed:
        break;
    }
    QString text = on ? QStringLiteral("vernoa: cannot set Vernoa to start at sign-in")
                      : QStringLiteral("vernoa: cannot stop Vernoa starting at sign-in");
    if (!result.where.isEmpty())
        text += QStringLiteral(": ") + result.where;
    if (!result.systemText.isEmpty())
        text += QStringLiteral(": ") + result.systemText;
    return text + QLatin1Char('\n');
}

} // namespace vernoa
