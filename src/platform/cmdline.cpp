// The command line: one option at most, each with a clear word when it is wrong.
#include "platform/cmdline.h"

#ifndef TARNWELL_VERSION
#error "TARNWELL_VERSION is the project's version, set by the build"
#endif

namespace tw {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    using Kind = CommandLine::Kind;
    auto error = [](const std::string& what) {
        return CommandLine{Kind::Error, "tarnwell: " + what + "\nTry 'tarnwell --help' for the options."};
    };
    if (args.empty()) return {};
    const std::string& first = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    CommandLine command;
    if (first == "--help" || first == "-h") {
        command.kind = Kind::Help;
    } else if (first == "--version") {
        command.kind = Kind::Version;
    } else if (first == "--autostart" || first.starts_with("--autostart=")) {
        std::string value;
        if (first == "--autostart") {
            if (rest.empty()) return error("--autostart needs 'on' or 'off'");
            value = rest.front();
            rest.erase(rest.begin());
        } else {
            value = first.substr(sizeof "--autostart=" - 1);
        }
        if (value == "on") command.kind = Kind::AutostartOn;
        else if (value == "off") command.kind = Kind::AutostartOff;
        else return error("--autostart takes 'on' or 'off', not '" + value + "'");
    } else {
        return error("unknown argument '" + first + "'");
    }
    if (!rest.empty()) return error("unexpected argument '" + rest.front() + "' after " + first);
    return command;
}

std::string versionText() { return std::string("tarnwell ") + TARNWELL_VERSION; }

std::string helpText(const std::string& autostartPlace) {
    return "Usage: tarnwell [OPTION]\n"
           "A round analog clock that stays above all other windows and hides under the pointer\n"
           "(hold Ctrl to keep it shown; Ctrl+drag moves it, Ctrl+right-click opens its menu).\n"
           "\n"
           "  --autostart on|off  start the clock with the session, or no longer\n"
           "                      (" +
           autostartPlace +
           ")\n"
           "  -h, --help          show this help and exit\n"
           "      --version       show the version and exit\n"
           "\n"
           "Settings live in tarnwell.ini beside the program when it can be written there,\n"
           "else in the user's own settings folder.\n";
}

std::string desktopExecArgument(const std::string& arg) {
    for (const unsigned char c : arg)
        if (c < 0x20 || c == 0x7F) return {};
    // Reserved characters make the argument quoted; inside quotes ", `, $ and \ take a backslash.
    const std::string reserved = " \t\"'\\><~|&;$*?#()`";
    const bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
    std::string quoted;
    if (quote) quoted += '"';
    for (const char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
    }
    if (quote) quoted += '"';
    // Then as a string value: a backslash is written twice, and % stands for itself as %%.
    std::string out;
    for (const char c : quoted) {
        if (c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out;
}

std::string autostartDesktopEntry(const std::string& exe) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=tarnwell\n"
           "Comment=Analog clock that stays above all other windows\n"
           "Exec=" +
           desktopExecArgument(exe) +
           "\n"
           "Icon=tarnwell\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace tw
