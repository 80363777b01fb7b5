// rini and wini: one profile call each, with the path built again every time.
#include "settings/settings.h"

namespace tw {

std::string settingsPath(Platform& p) {
    std::string folder = p.AppPath();
    const char sep = p.PathSeparator();
    if (folder.empty() || folder.back() != sep) folder += sep;
    return folder + kSettingsFileName;
}

int32_t rini(Platform& p, const std::string& sSection, const std::string& sKey, int32_t sDefault) {
    const std::string path = p.ToAnsi(settingsPath(p));
    const std::string key = p.ToAnsi(sKey);
    const std::string section = p.ToAnsi(sSection);
    return p.GetPrivateProfileIntA(section.c_str(), key.c_str(), sDefault, path.c_str());
}

void wini(Platform& p, const std::string& sSection, const std::string& sKey, const std::string& sSet) {
    const std::string path = p.ToAnsi(settingsPath(p));
    const std::string value = p.ToAnsi(sSet);
    const std::string key = p.ToAnsi(sKey);
    const std::string section = p.ToAnsi(sSection);
    p.WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
}

}  // namespace tw
