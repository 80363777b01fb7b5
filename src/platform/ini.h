// The INI engine behind GetPrivateProfileIntA and WritePrivateProfileStringA on backends that
// have no Windows profile functions. It gives the results the Windows functions give, keeps
// files that Windows wrote readable and writable, never writes a value holding a line break,
// and replaces the file atomically.
#pragma once

#include <cstdint>
#include <string>

namespace tw::ini {

// The key's value read as GetPrivateProfileIntA reads it; `def` when the file, section or key
// is absent or the value is empty.
int32_t getInt(const std::string& section, const std::string& key, int32_t def, const std::string& path);

// Sets the key to the value as WritePrivateProfileStringA does (creating file, section and
// key as needed). Returns false, leaving the old file intact, when the file cannot be written.
bool writeString(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& path);

}  // namespace tw::ini
