// rini and wini: one profile call each, on the file that the place rule names, worked out
// again at every call.
#include "settings/settings.h"

#include "settings/location.h"

namespace tw {

std::string settingsPath(Platform& p) {
    std::string folder = p.AppPath();
    const char sep = p.PathSeparator();
    if (folder.empty() || folder.back() != sep) folder += sep;
    return folder + kSettingsFileName;
}

SettingsPlace settingsPlace(Platform& p) {
    const std::string beside = settingsPath(p);
    const std::string userFolder = p.UserSettingsFolder();
    // No user folder: the file beside the program, whatever the file system says.
    if (userFolder.empty()) return chooseSettingsPlace(beside, "", {});
    PlaceFacts facts;
    facts.installed = p.FileExists(joinPath(p.AppPath(), p.PathSeparator(), kInstalledMark));
    facts.besideExists = p.FileExists(beside);
    if (facts.besideExists) facts.besideWritable = p.FileWritable(beside);
    else facts.folderWritable = p.FolderWritable(p.AppPath());
    const std::string user = joinPath(userFolder, p.PathSeparator(), kSettingsFileName);
    facts.userExists = p.FileExists(user);
    return chooseSettingsPlace(beside, user, facts);
}

int32_t rini(Platform& p, const std::string& sSection, const std::string& sKey, int32_t sDefault) {
    const std::string path = settingsPlace(p).read;
    const std::string key = p.ToAnsi(sKey);
    const std::string section = p.ToAnsi(sSection);
    return p.GetPrivateProfileIntA(section.c_str(), key.c_str(), sDefault, path.c_str());
}

std::string riniText(Platform& p, const std::string& sSection, const std::string& sKey, const std::string& sDefault) {
    const std::string path = settingsPlace(p).read;
    const std::string key = p.ToAnsi(sKey);
    const std::string section = p.ToAnsi(sSection);
    const std::string def = p.ToAnsi(sDefault);
    return p.GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), path.c_str());
}

void wini(Platform& p, const std::string& sSection, const std::string& sKey, const std::string& sSet) {
    const SettingsPlace place = settingsPlace(p);
    if (place.firstWrite) {
        p.CreateFolders(p.UserSettingsFolder());
        // The user's file starts as a copy of the one beside the program.
        if (!place.seedFrom.empty()) p.CopyNewFile(place.seedFrom, place.write);
    }
    const std::string value = p.ToAnsi(sSet);
    const std::string key = p.ToAnsi(sKey);
    const std::string section = p.ToAnsi(sSection);
    p.WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), place.write.c_str());
}

}  // namespace tw
