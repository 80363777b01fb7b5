// The command line both programs share: what each argument list asks for, and the autostart
// entry's Exec line for paths of every kind.
#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace tw::test {
namespace {

using Kind = CommandLine::Kind;

TEST(CommandLine, EachArgumentListAsksForOneThing) {
    struct Case {
        std::vector<std::string> args;
        Kind kind;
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
        for (const auto& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(got.kind, c.kind) << shown;
        if (c.kind == Kind::Error) {
            EXPECT_NE(got.message.find(c.inMessage), std::string::npos) << shown << ": " << got.message;
            EXPECT_EQ(got.message.rfind("tarnwell: ", 0), 0u) << got.message;
            EXPECT_NE(got.message.find("--help"), std::string::npos) << got.message;
        } else {
            EXPECT_EQ(got.message, "") << shown;
        }
    }
}

TEST(CommandLine, VersionAndHelpNameTheProgram) {
    EXPECT_EQ(versionText().rfind("tarnwell ", 0), 0u);
    EXPECT_GT(versionText().size(), 9u);
    const std::string help = helpText("/home/u/.config/autostart/tarnwell.desktop");
    for (const char* word : {"--help", "--version", "--autostart on|off", "/home/u/.config/autostart/tarnwell.desktop"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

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
        {"/opt/a\nb/tarnwell", ""},  // a line break cannot be written
    };
    for (const Case& c : cases) EXPECT_EQ(desktopExecArgument(c.exe), c.exec) << c.exe;

    const std::string entry = autostartDesktopEntry("/opt/my clock/tarnwell");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nExec=\"/opt/my clock/tarnwell\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
}

}  // namespace
}  // namespace tw::test
