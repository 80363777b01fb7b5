// The command line of both programs: what it asks for, the texts the program answers with, and
// the desktop entry that starts the clock with the session. Parsing and texts live here once;
// each program's entry carries the request out.
#pragma once

#include <string>
#include <vector>

namespace tw {

struct CommandLine {
    enum class Kind {
        Run,           // no arguments: the clock
        Help,          // --help, -h
        Version,       // --version
        AutostartOn,   // --autostart on
        AutostartOff,  // --autostart off
        Error,         // anything else: `message` says what, and the program ends with status 2
    };
    Kind kind = Kind::Run;
    std::string message;
};

inline constexpr int kUsageErrorStatus = 2;

// The arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// "tarnwell 1.1.0".
std::string versionText();
// What --help prints; `autostartPlace` tells where --autostart on puts its entry.
std::string helpText(const std::string& autostartPlace);

// The session's autostart entry (a desktop entry) that runs the program at `exe`, as GLib's
// launchers and the others read it, from any folder; "" when `exe` cannot be named in one.
std::string autostartDesktopEntry(const std::string& exe);
// Why the program at `exe` cannot be named in a desktop entry (not UTF-8, a control
// character); "" when it can.
std::string desktopEntryRefusal(const std::string& exe);
// One argument of a desktop entry's Exec key, quoted where it must be and escaped as the key's
// string value; "" when it cannot be written there (a control character, not UTF-8).
std::string desktopExecArgument(const std::string& arg);

}  // namespace tw
