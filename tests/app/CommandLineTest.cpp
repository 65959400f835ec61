// The command line: every option, the mistakes a user makes, and Qt's own options passed on.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace vernoa;

namespace {
using Action = CommandLine::Action;

// Builds an argument list the way a process receives it, with the program name first and each
// given argument converted from UTF-8, so each case lists only what a user types.
QStringList argumentsOf(std::initializer_list<const char*> given)
{
    QStringList arguments{QStringLiteral("vernoa")};
    for (const char* a : given)
        arguments << QString::fromUtf8(a);
    return arguments;
}
} // namespace

TEST(CommandLine, ReadsEveryOption)
{
    // One row per case: the arguments given, the action parse() must return and action() must
    // report, the command to pass on, and the autostart value it must yield.
    const struct
    {
        std::initializer_list<const char*> arguments;
        Action action;
        InstanceCommand command;
        bool autostart;
    } cases[] = {
        {{}, Action::Run, InstanceCommand::None, false},
        {{"--help"}, Action::Help, InstanceCommand::None, false},
        {{"-h"}, Action::Help, InstanceCommand::None, false},
        {{"--version"}, Action::Version, InstanceCommand::None, false},
        {{"-v"}, Action::Version, InstanceCommand::None, false},
        {{"--change"}, Action::Run, InstanceCommand::Change, false},
        {{"--show"}, Action::Run, InstanceCommand::Show, false},
        {{"--quit"}, Action::Run, InstanceCommand::Quit, false},
        {{"--timer", "on"}, Action::Run, InstanceCommand::TimerOn, false},
        {{"--timer", "off"}, Action::Run, InstanceCommand::TimerOff, false},
        {{"--timer=toggle"}, Action::Run, InstanceCommand::TimerToggle, false},
        {{"--autostart", "on"}, Action::Autostart, InstanceCommand::None, true},
        {{"--autostart=off"}, Action::Autostart, InstanceCommand::None, false},
        // Help wins over whatever else is given.
        {{"--change", "--help"}, Action::Help, InstanceCommand::None, false},
        // Qt's own options are left to the application.
        {{"-platform", "offscreen", "--change"}, Action::Run, InstanceCommand::Change, false},
        {{"--platform=xcb"}, Action::Run, InstanceCommand::None, false},
        {{"-session", "10d3a4c5", "-reverse"}, Action::Run, InstanceCommand::None, false},
        {{"-display", ":1", "--timer", "on"}, Action::Run, InstanceCommand::TimerOn, false},
    };
    // Options are written both as a separate value ("--timer", "on") and joined by "="
    // ("--timer=toggle"). Qt's own options that take a value, such as "-platform offscreen", must
    // not be read as unknown options or hide the option after them.
    for (const auto& c : cases) {
        const QStringList arguments = argumentsOf(c.arguments);
        // A new CommandLine for each case, so nothing one parse sets can leak into the next case's
        // expectations.
        CommandLine commandLine(QStringLiteral("1.2.3"));
        // Each expectation streams the joined arguments, so a failure names the case that broke.
        EXPECT_EQ(commandLine.parse(arguments), c.action) << arguments.join(u' ').toStdString();
        EXPECT_EQ(commandLine.action(), c.action);
        EXPECT_EQ(commandLine.command(), c.command) << arguments.join(u' ').toStdString();
        EXPECT_EQ(commandLine.autostart(), c.autostart) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(commandLine.errorText().isEmpty()) << arguments.join(u' ').toStdString();
    }
}

// Each mistake must give Action::Error and an error text containing the fragment in `said`: the
// unknown word itself, the values allowed, or a note on conflicting or repeated commands.
TEST(CommandLine, MistakesAreToldNotGuessed)
{
    const struct
    {
        std::initializer_list<const char*> arguments;
        const char* said;
    } cases[] = {
        {{"--bogus"}, "bogus"},
        {{"picture.jpg"}, "picture.jpg"},
        {{"--timer"}, "timer"},
        {{"--timer", "yes"}, "on, off or toggle"},
        {{"--autostart", "1"}, "on or off"},
        {{"--change", "--quit"}, "one of"},
        {{"--timer", "on", "--autostart", "on"}, "one of"},
        {{"--change", "--change"}, "more than once"},
    };
    // A stray non-option word ("picture.jpg") and an option missing its value ("--timer" alone)
    // are errors too, not ignored.
    for (const auto& c : cases) {
        const QStringList arguments = argumentsOf(c.arguments);
        CommandLine commandLine(QStringLiteral("1.2.3"));
        EXPECT_EQ(commandLine.parse(arguments), Action::Error)
            << arguments.join(u' ').toStdString();
        EXPECT_TRUE(commandLine.errorText().contains(QString::fromUtf8(c.said)))
            << arguments.join(u' ').toStdString() << ": " << commandLine.errorText().toStdString();
        // The command stays None even when a valid option such as "--change" came before the
        // mistake, so a failed parse passes nothing on.
        EXPECT_EQ(commandLine.command(), InstanceCommand::None);
    }
}

// The help must name each option, with the value placeholders of those that take one. The version
// text is "Vernoa ", the number given to the constructor, and a newline.
TEST(CommandLine, HelpNamesEveryOptionAndVersionTheNumber)
{
    CommandLine commandLine(QStringLiteral("1.2.3"));
    commandLine.parse(argumentsOf({"--help"}));
    const QString help = commandLine.helpText();
    for (const char* option : {"--help", "--version", "--change", "--timer <on|off|toggle>",
                               "--show", "--quit", "--autostart <on|off>"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
    EXPECT_EQ(commandLine.versionText(), QStringLiteral("Vernoa 1.2.3\n"));
}

// Each command must have a non-empty word that no other command shares, and that word must map
// back to the same command.
TEST(CommandLine, CommandsTravelAsWordsBothWays)
{
    const InstanceCommand commands[] = {InstanceCommand::Show,        InstanceCommand::Change,
                                        InstanceCommand::TimerOn,     InstanceCommand::TimerOff,
                                        InstanceCommand::TimerToggle, InstanceCommand::Quit};
    QStringList words;
    for (const InstanceCommand command : commands) {
        const QString word = commandWord(command);
        EXPECT_FALSE(word.isEmpty());
        EXPECT_FALSE(words.contains(word)) << word.toStdString();
        words << word;
        EXPECT_EQ(commandFromWord(word), command) << word.toStdString();
    }
    // Words are matched exactly: a different case, trailing whitespace or newline, a partial word,
    // an empty string, or "none" all give no command.
    for (const char* unknown : {"", "none", "Change", "change ", "quit\n", "timer"})
        EXPECT_EQ(commandFromWord(QString::fromUtf8(unknown)), std::nullopt) << unknown;
}

// For each combination of switching on or off and the resulting status, loginStartText() must
// contain the expected fragment.
TEST(CommandLine, TheStartAtSignInSaysWhatHappened)
{
    using Status = LoginStart::Status;
    const struct
    {
        bool on;
        LoginStart::Result result;
        const char* said;
    } cases[] = {
        {true,
         {Status::Done, QStringLiteral("/home/u/.config/autostart/x.desktop"), {}},
         "Vernoa starts when you sign in (/home/u/.config/autostart/x.desktop).\n"},
        {false,
         {Status::Done, QStringLiteral("/x"), {}},
         "Vernoa no longer starts when you sign in.\n"},
        {true, {Status::Unsupported, {}, {}}, "not available on this system"},
        {true,
         {Status::Failed, QStringLiteral("/ro/x.desktop"), QStringLiteral("Permission denied")},
         "vernoa: cannot set Vernoa to start at sign-in: /ro/x.desktop: Permission denied\n"},
        {false,
         {Status::Failed, QStringLiteral("/ro/x.desktop"), {}},
         "vernoa: cannot stop Vernoa starting at sign-in: /ro/x.desktop\n"},
    };
    for (const auto& c : cases) {
        const QString text = CommandLine::loginStartText(c.on, c.result);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.said))) << text.toStdString();
    }
}
