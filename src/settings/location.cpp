// The settings file's place: the rule, the XDG configuration folder and joining paths.
#include "settings/location.h"

namespace tw {

SettingsPlace chooseSettingsPlace(const std::string& beside, const std::string& user, const PlaceFacts& facts) {
    const bool keepBeside = !facts.installed && (facts.besideExists ? facts.besideWritable : facts.folderWritable);
    if (keepBeside || user.empty()) return {beside, beside, "", false, false};
    if (facts.userExists) return {user, user, "", true, false};
    if (facts.besideExists) return {beside, user, beside, true, true};
    return {user, user, "", true, true};
}

std::string xdgConfigHome(const char* xdgConfigHomeVar, const char* home, bool (*absolute)(const std::string&)) {
    // A relative value is not valid and is ignored.
    if (xdgConfigHomeVar != nullptr && absolute(xdgConfigHomeVar)) return xdgConfigHomeVar;
    if (home != nullptr && absolute(home)) return joinPath(home, '/', ".config");
    return {};
}

std::string joinPath(const std::string& folder, char sep, const std::string& name) {
    if (folder.empty() || folder.back() == sep) return folder + name;
    return folder + sep + name;
}

}  // namespace tw
