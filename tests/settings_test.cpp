// rini and wini: the path rule and the strings handed to the profile functions.
#include "settings/settings.h"
#include "sim_fixture.h"

namespace tw::test {
namespace {

TEST(SettingsPath, OneSeparatorBeforeTheFileName) {
    struct Case {
        const char* folder;
        const char* path;
    } cases[] = {{"/opt/tarnwell", "/opt/tarnwell/tarnwell.ini"}, {"/", "/tarnwell.ini"}, {"/x/", "/x/tarnwell.ini"}};
    for (const Case& c : cases) {
        sim::SimPlatform p(c.folder);
        EXPECT_EQ(settingsPath(p), c.path);
    }
}

TEST(Settings, ReadsGiveTheDefaultUntilTheFirstWriteCreatesTheFile) {
    TempFolder tmp;
    sim::SimPlatform p(tmp.path());
    EXPECT_EQ(rini(p, kSettingCt[3]), 15);
    wini(p, kSettingCt[3], "07");
    EXPECT_EQ(readFile(p.settingsFile()), "[timer]\r\nct4=07\r\n");
    EXPECT_EQ(rini(p, kSettingCt[3]), 7);
    wini(p, kSettingWx, "-120");
    EXPECT_EQ(rini(p, kSettingWx), -120);
    EXPECT_EQ(p.calls.back(), "GetPrivateProfileIntA(wx,wx,50," + p.settingsFile() + ")");
}

TEST(Settings, FailedWriteGoesUnnoticedAndTheOldValueStays) {
    TempFolder tmp;
    sim::SimPlatform p(tmp.path() + "/missing-folder");
    wini(p, kSettingSeh, "-1");  // no such folder: nothing happens, nothing is reported
    EXPECT_EQ(rini(p, kSettingSeh), 0);
}

}  // namespace
}  // namespace tw::test
