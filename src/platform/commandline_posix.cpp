// The command line on Linux: texts on stdout, errors on stderr, and the autostart entry in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart), which session managers start at login.
#include "platform/commandline.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace tw {

namespace {

// Gives the folder that holds the autostart entry, or "" when files::configHome() finds no home.
// The empty case has to come first, since back() on an empty string is undefined. A trailing slash
// is not doubled: "/home/u/.config" and "/home/u/.config/" both give "/home/u/.config/autostart".
std::string autostartFolder() {
    const std::string home = files::configHome();
    return home.empty() ? home : home + (home.back() == '/' ? "" : "/") + "autostart";
}

std::string runningProgram() {
    char buf[4096];
    // readlink writes no terminating NUL, so the string is built from the returned length. A
    // failure gives "", which desktopEntryRefusal reports as an unknown path.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

int fail(const std::string& what) {
    std::fprintf(stderr, "tarnwell: %s\n", what.c_str());
    return 1;
}

// A path for a message: bytes that are not printable ASCII or part of valid UTF-8 as \xNN.
std::string shown(const std::string& path) {
    std::string out;
    for (const unsigned char c : path) {
        if (c >= 0x20 && c != 0x7F && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Control bytes, 0x7F and bytes from 0x80 up arrive here one at a time: 0x0A becomes
            // \x0A. The buffer holds those four characters and the NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned{c});
            out += hex;
        }
    }
    return out;
}

}  // namespace

int carryOutCommandLine(const CommandLine& command) {
    using Kind = CommandLine::Kind;
    const std::string folder = autostartFolder();
    // With an empty folder this would name a file in the root, so each case below tests
    // folder.empty() before it uses entry.
    const std::string entry = folder + "/tarnwell.desktop";
    switch (command.kind) {
        case Kind::Run: return 0;
        case Kind::Help:
            std::fputs(helpText(folder.empty() ? "$XDG_CONFIG_HOME/autostart" : entry).c_str(), stdout);
            return 0;
        case Kind::Version: std::printf("%s\n", versionText().c_str()); return 0;
        case Kind::AutostartOn: {
            if (folder.empty()) return fail("no HOME and no XDG_CONFIG_HOME: nowhere to put the autostart entry");
            const std::string exe = runningProgram();
            // Must precede the write: autostartDesktopEntry gives "" for a refused path, and
            // writeFile would store that as an empty entry.
            if (const std::string why = desktopEntryRefusal(exe); !why.empty())
                return fail("cannot name this program in an autostart entry: " + why + ": '" + shown(exe) + "'");
            if (!files::createFolders(folder))
                return fail("cannot make the folder " + folder + ": " + std::strerror(errno));
            if (!files::writeFile(entry, autostartDesktopEntry(exe)))
                return fail("cannot write " + entry + ": " + std::strerror(errno));
            std::printf("tarnwell starts with the session: %s\n", entry.c_str());
            return 0;
        }
        case Kind::AutostartOff: {
            // errno is taken right after unlink, before other calls can change it. An empty folder
            // skips the unlink and counts as no entry.
            const int error = folder.empty() || ::unlink(entry.c_str()) == 0 ? 0 : errno;
            // No entry: no file there, or no folder on the way to it.
            if (folder.empty() || error == ENOENT || error == ENOTDIR) {
                std::printf("tarnwell was not set to start with the session\n");
                return 0;
            }
            if (error != 0) return fail("cannot remove " + entry + ": " + std::strerror(error));
            std::printf("tarnwell no longer starts with the session (removed %s)\n", entry.c_str());
            return 0;
        }
        case Kind::Error: std::fprintf(stderr, "%s\n", command.message.c_str()); return kUsageErrorStatus;
    }
    // Reached only by a kind outside the enumerators, as each case returns.
    return kUsageErrorStatus;
}

}  // namespace tw
