// Files on Windows by their wide names, so that any folder name works: the settings file's
// place (the user's roaming application data folder, probes, new folders, the seed copy) and
// the profile functions called with a wide path. Paths are the core's text (UTF-8).
#pragma once

#include <cstdint>
#include <string>

namespace tw_win32 {

// "tarnwell" in the roaming application data known folder; "" when Windows names none.
std::string userSettingsFolder();
bool fileExists(const std::string& path);
// The existing file can be opened for writing (the profile functions write it in place).
bool fileWritable(const std::string& path);
// A new file can be made in the folder (tried with a temporary file that deletes itself).
bool folderWritable(const std::string& folder);
// The folder and its missing parents; true when it is there afterwards.
bool createFolders(const std::string& folder);
// Copies the file to the new file `to`, which starts writable even when `from` is read-only.
bool copyNewFile(const std::string& from, const std::string& to);

// GetPrivateProfileIntA and WritePrivateProfileStringA with a wide path: section, key and value
// are ANSI text, taken to UTF-16 as the A functions take them, so the file holds what they write.
int32_t profileInt(const char* section, const char* key, int32_t def, const std::string& path);
// GetPrivateProfileStringA with a wide path: the value text in the ANSI code page, `def` when absent.
std::string profileString(const char* section, const char* key, const char* def, const std::string& path);
bool writeProfileString(const char* section, const char* key, const char* value, const std::string& path);

}  // namespace tw_win32
