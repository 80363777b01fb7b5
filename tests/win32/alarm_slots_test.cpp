// The alarm table loaded through the Windows profile functions under Wine: a stored hour or
// minute that is no plain number (letters, a fraction, digits past the 32-bit range, full-width
// digits, which GetPrivateProfileIntW reads as numbers) never rings and shows as it was stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alarms/alarms.h"
#include "platform/sim/sim.h"
#include "platform/win32/files.h"
#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

namespace tw_win32::test {
namespace {

// The sim backend with the settings file read and written by the Windows profile functions.
class WindowsProfileSim : public tw::sim::SimPlatform {
public:
    using SimPlatform::SimPlatform;
    int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) override {
        return profileInt(section, key, def, path);
    }
    std::string GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                                         const char* path) override {
        return profileString(section, key, def, path);
    }
    int32_t WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                       const char* path) override {
        return writeProfileString(section, key, value, path) ? 1 : 0;
    }
};

std::string tempFolder() {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    const std::string path = narrow(base) + "tarnwell-slots-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryW(widen(path).c_str(), nullptr);
    return path;
}

// The file as Notepad saves "Unicode": UTF-16 little-endian with a byte order mark.
void putUtf16(const std::string& path, const std::string& utf8) {
    const std::wstring text = L"\xFEFF" + widen(utf8);
    const HANDLE f = ::CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD n = 0;
    ::WriteFile(f, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &n, nullptr);
    ::CloseHandle(f);
}

TEST(AlarmSlots, StoredSlotThatIsNoPlainNumberNeverRingsUnderTheWindowsProfileFunctions) {
    // 10^2999 + 7: the integer reading takes it modulo 2^32, as 7.
    const std::string digits3000 = "1" + std::string(2998, '0') + "7";
    const std::string fullWidth = "\xEF\xBC\x97\xE6\x99\x82";  // a full-width 7 and a kanji
    struct Case {
        std::string hour, minute;  // the stored texts
        std::string shownHour;     // the hour field's text after loading (ANSI)
        bool rings;                // at 7:00
    } cases[] = {
        {"7", "0", "7", true},
        {"07", "00", "7", true},
        {"abc", "0", "abc", false},  // GetPrivateProfileIntW reads 0: it rang at 0:00
        {"7", "abc", "7", false},
        {"7.5", "0", "7.5", false},  // read as 7
        {digits3000, "0", digits3000, false},
        {fullWidth, "0", utf8ToAnsi(fullWidth), false},  // read as 7
    };
    const std::string folder = tempFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE("hour '" + c.hour.substr(0, 12) + "'");
        WindowsProfileSim p(folder);
        const std::string file = p.settingsFile();
        putUtf16(file, "[timer]\r\ncc1=1\r\nct1=" + c.hour + "\r\ncm1=" + c.minute + "\r\n");
        tw::AlarmDialog dialog(p);
        tw::SYSTEMTIME st;
        for (const int hour : {0, 7}) {
            p.setTime(2026, 12, 20, hour, 0, 0);
            dialog.taa(st);
        }
        EXPECT_EQ(dialog.fields().hour[0], c.shownHour);
        ASSERT_EQ(p.msgBoxes.size(), c.rings ? 1u : 0u);
        if (c.rings) {
            EXPECT_EQ(p.msgBoxes[0].text, "Get on " + c.shownHour + ":00 by Timer 1");
        }
        ::DeleteFileW(widen(file).c_str());
    }
    ::RemoveDirectoryW(widen(folder).c_str());
}

}  // namespace
}  // namespace tw_win32::test
