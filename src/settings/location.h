// Where tarnwell.ini lives: beside the program when it can be kept there (the portable copy),
// else in the user's own settings folder, which starts as a copy of the file beside the
// program. The rule is a pure function of what the file system says; the platform answers.
#pragma once

#include <string>

namespace tw {

// What the rule asks of the file system.
struct PlaceFacts {
    bool besideExists = false;    // tarnwell.ini stands beside the program
    bool besideWritable = false;  // ... and a write to it can succeed
    bool folderWritable = false;  // a new file can be made in the program's folder
    bool userExists = false;      // the user's own tarnwell.ini exists
    bool installed = false;       // the program is an installed copy (kInstalledMark beside it)
};

// Beside an installed copy of the program, written by its installer: such a copy never keeps
// its settings in its own folder, even where it could write there (an elevated start).
inline constexpr const char* kInstalledMark = "tarnwell.installed";

// The files a read and a write go to.
struct SettingsPlace {
    std::string read;         // the file rini reads
    std::string write;        // the file wini writes
    std::string seedFrom;     // when not empty: copy this file to `write` before the first write
    bool user = false;        // `write` is the user's own file
    bool firstWrite = false;  // the user's file does not exist yet: a write makes its folder first
};

// The rule. `beside` is the path beside the program, `user` the user's own file ("" when the
// system names no settings folder): beside the program when the file is there and can be
// written, or is not there and the folder can be written, unless the copy is installed;
// otherwise the user's file, which a read takes from the file beside the program until the
// first write makes the user's file as a copy of it.
SettingsPlace chooseSettingsPlace(const std::string& beside, const std::string& user, const PlaceFacts& facts);

// Whether a path is absolute on Linux and the like: it starts with "/".
inline bool posixAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The base folder of a user's configuration files on Linux and the like: $XDG_CONFIG_HOME when
// it is an absolute path, else ~/.config; "" when neither is known. Either argument may be null.
std::string xdgConfigHome(const char* xdgConfigHomeVar, const char* home,
                          bool (*absolute)(const std::string&) = posixAbsolute);

// `folder`, one separator unless it already ends with one, `name`.
std::string joinPath(const std::string& folder, char sep, const std::string& name);

}  // namespace tw
