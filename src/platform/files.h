// The file system as the settings' place rule and the autostart entry need it, on POSIX
// systems: the user's configuration folders, probes, new folders and a copy. Paths are UTF-8,
// the file names of this system.
#pragma once

#include <string>

namespace tw::files {

// $XDG_CONFIG_HOME when absolute, else ~/.config (HOME, or the password database's home).
std::string configHome();
bool fileExists(const std::string& path);
// A write of the INI engine replaces the file by a new one beside it: the file and its folder
// must both be writable.
bool fileReplaceable(const std::string& path);
bool folderWritable(const std::string& folder);
// mkdir -p, new folders 0700; true when the folder is there afterwards. Each false leaves its
// cause in errno (ENOTDIR where a file stands in the way).
bool createFolders(const std::string& folder);
// Copies the settings file `from` to the new file `to` (the usual mode, not the source's),
// as ini::copyNewFile: not a file over the engine's size limit; nothing at `to` on failure.
bool copyNewFile(const std::string& from, const std::string& to);
// Writes the whole file anew (by a temporary file and a rename); false, the old file intact and
// the cause in errno, on failure.
bool writeFile(const std::string& path, const std::string& data);

}  // namespace tw::files
