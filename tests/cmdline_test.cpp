// The command line both programs share: what each argument list asks for, and the autostart
// entry's Exec line for paths of every kind.
#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace tw::test {
namespace {

using Kind = CommandLine::Kind;

// Parsing is strict: words are matched by exact case, and one extra argument turns a valid request
// into an error. The value of --autostart may follow as the next argument or after an equals sign.
TEST(CommandLine, EachArgumentListAsksForOneThing) {
    struct Case {
        std::vector<std::string> args;
        Kind kind;
        // Rows that expect no error leave this empty, and for them the message itself must be
        // empty.
        const char* inMessage;  // part of the error's message
    } cases[] = {
        {{}, Kind::Run, ""},
        {{"--help"}, Kind::Help, ""},
        {{"-h"}, Kind::Help, ""},
        {{"--version"}, Kind::Version, ""},
        {{"--autostart", "on"}, Kind::AutostartOn, ""},
        {{"--autostart", "off"}, Kind::AutostartOff, ""},
        {{"--autostart=on"}, Kind::AutostartOn, ""},
        {{"--autostart=off"}, Kind::AutostartOff, ""},
        {{"--autostart"}, Kind::Error, "--autostart needs 'on' or 'off'"},
        {{"--autostart", "yes"}, Kind::Error, "not 'yes'"},
        {{"--autostart="}, Kind::Error, "not ''"},
        {{"--autostart", "on", "off"}, Kind::Error, "unexpected argument 'off'"},
        {{"--version", "--help"}, Kind::Error, "unexpected argument '--help' after --version"},
        {{"--bogus"}, Kind::Error, "unknown argument '--bogus'"},
        {{"-display"}, Kind::Error, "unknown argument '-display'"},
        {{""}, Kind::Error, "unknown argument ''"},
        {{"--HELP"}, Kind::Error, "unknown argument '--HELP'"},
    };
    for (const Case& c : cases) {
        const CommandLine got = parseCommandLine(c.args);
        std::string shown;
        // Brackets around each argument keep an empty one visible in a failure, as in
        // [--autostart][on] or [].
        for (const auto& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(got.kind, c.kind) << shown;
        if (c.kind == Kind::Error) {
            EXPECT_NE(got.message.find(c.inMessage), std::string::npos) << shown << ": " << got.message;
            // Searching backwards from position 0 can match only at the start, so this checks the
            // prefix.
            EXPECT_EQ(got.message.rfind("tarnwell: ", 0), 0u) << got.message;
            EXPECT_NE(got.message.find("--help"), std::string::npos) << got.message;
        } else {
            EXPECT_EQ(got.message, "") << shown;
        }
    }
}

TEST(CommandLine, VersionAndHelpNameTheProgram) {
    EXPECT_EQ(versionText().rfind("tarnwell ", 0), 0u);
    // The prefix with its space is 9 characters long, so a longer text means that something
    // follows the name.
    EXPECT_GT(versionText().size(), 9u);
    const std::string help = helpText("/home/u/.config/autostart/tarnwell.desktop");
    for (const char* word : {"--help", "--version", "--autostart on|off", "/home/u/.config/autostart/tarnwell.desktop"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

// Two layers of escaping apply in turn. Inside quotes a backslash is put before a reserved
// character, then every backslash is doubled for the file: a$b becomes a\$b and then a\\$b, and a
// single backslash ends up as four. A percent sign is doubled without needing quotes.
TEST(AutostartEntry, ExecNamesTheProgramWhateverItsPath) {
    struct Case {
        const char* exe;
        const char* exec;  // the Exec value as written in the file
    } cases[] = {
        {"/usr/bin/tarnwell", "/usr/bin/tarnwell"},
        {"/opt/my clock/tarnwell", "\"/opt/my clock/tarnwell\""},
        {"/home/u/Uhr \xE6\x97\xA5\xE6\x9C\xAC/tarnwell", "\"/home/u/Uhr \xE6\x97\xA5\xE6\x9C\xAC/tarnwell\""},
        {"/opt/caf\xC3\xA9/tarnwell", "/opt/caf\xC3\xA9/tarnwell"},  // not reserved: unquoted
        {"/opt/100%/tarnwell", "/opt/100%%/tarnwell"},               // % is a field code
        {"/opt/a$b/tarnwell", "\"/opt/a\\\\$b/tarnwell\""},          // \$ in quotes, \ doubled
        {"/opt/a\"b/tarnwell", "\"/opt/a\\\\\"b/tarnwell\""},
        {"/opt/a\\b/tarnwell", "\"/opt/a\\\\\\\\b/tarnwell\""},
        {"/opt/it's/tarnwell", "\"/opt/it's/tarnwell\""},
        {"/opt/a\nb/tarnwell", ""},     // a line break cannot be written
        {"/opt/caf\xE9/tarnwell", ""},  // nor a name that is not UTF-8
    };
    // An empty result means that the path cannot be written as an Exec value at all.
    for (const Case& c : cases) EXPECT_EQ(desktopExecArgument(c.exe), c.exec) << c.exe;

    const std::string entry = autostartDesktopEntry("/opt/my clock/tarnwell");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    // The line breaks on both sides prove that the key stands on a line of its own with nothing
    // after the value.
    EXPECT_NE(entry.find("\nExec=\"/opt/my clock/tarnwell\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
}

// A percent sign anywhere in the path moves the folder into Path and starts the program through
// env by its relative name. Path has no field codes, so its percent signs stay single and only
// backslashes are doubled; in Exec the name tar%nwell still becomes tar%%nwell.
TEST(AutostartEntry, AFolderWithPercentGoesInPathAndANameThatIsNotUtf8IsRefused) {
    struct Case {
        const char* exe;
        const char* lines;  // the Path and Exec lines as written
    } cases[] = {
        {"/opt/clock/tarnwell", "Exec=/opt/clock/tarnwell\n"},
        // GLib looks for "/opt/pct%%d%%%%/tarnwell" before it expands %%, and others never expand it.
        {"/opt/pct%d%%/tarnwell", "Path=/opt/pct%d%%\nExec=env ./tarnwell\n"},
        {"/opt/a\\b 100%/my clock", "Path=/opt/a\\\\b 100%\nExec=env \"./my clock\"\n"},
        {"/opt/100%/tar%nwell", "Path=/opt/100%\nExec=env ./tar%%nwell\n"},
        {"/opt/clock/tar%nwell", "Path=/opt/clock\nExec=env ./tar%%nwell\n"},
    };
    for (const Case& c : cases) {
        const std::string entry = autostartDesktopEntry(c.exe);
        // When there is a Path line the comparison starts there, which also proves that Exec
        // follows it directly. A Path line in the first case would therefore fail, since that row
        // expects Exec alone.
        const size_t at = entry.find(entry.find("\nPath=") != std::string::npos ? "\nPath=" : "\nExec=");
        ASSERT_NE(at, std::string::npos) << entry;
        // The + 1 steps over the line break that the search included, and the length limits the
        // comparison to the expected lines.
        EXPECT_EQ(entry.substr(at + 1, std::string(c.lines).size()), c.lines) << c.exe;
        EXPECT_EQ(desktopEntryRefusal(c.exe), "");
    }
    // Each refused path must give a reason and also an empty entry, so a caller that skips the
    // reason still has no text to write.
    struct Refused {
        const char* exe;
        const char* why;
    } refused[] = {
        {"/opt/caf\xE9/tarnwell", "not valid UTF-8"},       // Latin-1
        {"/opt/\xC0\xAF/tarnwell", "not valid UTF-8"},      // an overlong "/"
        {"/opt/\xED\xA0\x80/tarnwell", "not valid UTF-8"},  // a surrogate
        {"/opt/a\tb/tarnwell", "control character"},       {"", "not known"},
    };
    for (const Refused& r : refused) {
        EXPECT_NE(desktopEntryRefusal(r.exe).find(r.why), std::string::npos) << r.exe;
        EXPECT_EQ(autostartDesktopEntry(r.exe), "") << r.exe;
    }
}

}  // namespace
}  // namespace tw::test
