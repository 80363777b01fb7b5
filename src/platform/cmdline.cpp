// The command line: one option at most, each with a clear word when it is wrong.
#include "platform/cmdline.h"

#include <cstdint>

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

namespace {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        uint32_t cp = 0;
        if (c < 0x80) len = 1, cp = c;
        else if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1Fu;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0Fu;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07u;
        else return false;
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3Fu);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

bool hasControl(const std::string& s) {
    for (const unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// A string value of a desktop entry: a backslash is written twice.
std::string desktopString(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string desktopEntryRefusal(const std::string& exe) {
    if (exe.empty()) return "the running program's path is not known";
    if (!validUtf8(exe)) return "its path is not valid UTF-8, which a desktop entry must be";
    if (hasControl(exe)) return "its path holds a control character, which a desktop entry cannot hold";
    return {};
}

std::string desktopExecArgument(const std::string& arg) {
    if (hasControl(arg) || !validUtf8(arg)) return {};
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
    if (!desktopEntryRefusal(exe).empty()) return {};
    // A % is written %% in Exec, and GLib looks for the program under the escaped name before
    // it expands the field codes (and refuses the entry), while some launchers never expand
    // them. The folder then goes in Path, where % is itself, and Exec names the program from
    // there through env, which every launcher finds (a % in the file name itself still needs
    // the launcher to expand %%).
    const size_t slash = exe.rfind('/');
    std::string lines;
    if (slash != std::string::npos && exe.find('%') != std::string::npos) {
        lines = "Path=" + desktopString(exe.substr(0, slash == 0 ? 1 : slash)) + "\n" + "Exec=env " +
                desktopExecArgument("./" + exe.substr(slash + 1)) + "\n";
    } else {
        lines = "Exec=" + desktopExecArgument(exe) + "\n";
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=tarnwell\n"
           "Comment=Analog clock that stays above all other windows\n" +
           lines +
           "Icon=tarnwell\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace tw
