// The settings file "tarnwell.ini": the table of every setting, and rini and wini, which find
// the file anew at each call (settings/location.h) and hand the request to the platform's
// profile functions. Nothing is cached or validated.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "settings/location.h"

namespace tw {

struct Setting {
    const char* section;
    const char* key;
    int32_t def;  // what a read gives when the file, section or key is absent
};

inline constexpr Setting kSettingWx{"wx", "wx", 50};    // left edge of the clock in screen pixels
inline constexpr Setting kSettingWy{"wy", "wy", 50};    // top edge of the clock in screen pixels
inline constexpr Setting kSettingSeh{"seh", "seh", 0};  // second hand: "-1" on, "0" off
// The four alarm slots: "ON" box, hour text and minute text of slots 1 to 4.
inline constexpr std::array<Setting, kAlarmSlots> kSettingCc{
    {{"timer", "cc1", 0}, {"timer", "cc2", 0}, {"timer", "cc3", 0}, {"timer", "cc4", 0}}};
inline constexpr std::array<Setting, kAlarmSlots> kSettingCt{
    {{"timer", "ct1", 0}, {"timer", "ct2", 7}, {"timer", "ct3", 12}, {"timer", "ct4", 15}}};
inline constexpr std::array<Setting, kAlarmSlots> kSettingCm{
    {{"timer", "cm1", 0}, {"timer", "cm2", 0}, {"timer", "cm3", 0}, {"timer", "cm4", 0}}};

inline constexpr const char* kSettingsFileName = "tarnwell.ini";

// The program's folder, a separator unless the folder already ends with one, the file name.
std::string settingsPath(Platform& p);
// The files that a read and a write go to now, by the place rule, asking the platform.
SettingsPlace settingsPlace(Platform& p);

int32_t rini(Platform& p, const std::string& sSection, const std::string& sKey, int32_t sDefault);
void wini(Platform& p, const std::string& sSection, const std::string& sKey, const std::string& sSet);
// The key's text as stored, for a text that the user typed; `sDefault` when absent.
std::string riniText(Platform& p, const std::string& sSection, const std::string& sKey, const std::string& sDefault);

inline int32_t rini(Platform& p, const Setting& s) { return rini(p, s.section, s.key, s.def); }
inline void wini(Platform& p, const Setting& s, const std::string& sSet) { wini(p, s.section, s.key, sSet); }

}  // namespace tw
