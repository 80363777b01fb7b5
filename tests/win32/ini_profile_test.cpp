// The settings file cases against the Windows profile functions themselves: what the clock's
// own INI engine promises to match is what GetPrivateProfileIntA and WritePrivateProfileStringA
// give (here under Wine). Cases of the engine's own behaviour beyond Windows do not run here.
#include "platform/win32/windows_api.h"

#include "../ini_cases.h"

namespace tw_test {
namespace {

int32_t readProfile(const std::string& section, const std::string& key, int32_t def, const std::string& path) {
    return static_cast<int32_t>(::GetPrivateProfileIntA(section.c_str(), key.c_str(), def, path.c_str()));
}

bool writeProfile(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& path) {
    const bool ok = ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) != 0;
    // The profile functions cache a file; this flushes it so that the case reads the bytes.
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    return ok;
}

}  // namespace

const IniBinding kIniBinding{&readProfile, &writeProfile, false};

}  // namespace tw_test
