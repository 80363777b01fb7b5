// The tray record translation: from the 89 bytes that the core fills to the shell's
// NOTIFYICONDATAA of the first version's layout on 64-bit Windows.
#include "platform/win32/tray.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "app/clock.h"
#include "platform/sim/sim.h"

namespace tw_win32::test {
namespace {

tw::NotifyIconData record(uint32_t hwnd, uint32_t flags, uint32_t icon, const std::string& tip) {
    tw::NotifyIconData r;
    r.setWord(0, tw::NotifyIconData::kSize);
    r.setWord(4, hwnd);
    r.setWord(8, 1);
    r.setWord(12, flags);
    r.setWord(16, tw::kWM_MOUSEMOVE);  // the tray callback message
    r.setWord(20, icon);
    for (size_t i = 0; i < tip.size() && 24 + i < tw::NotifyIconData::kSize; ++i)
        r.bytes[24 + i] = static_cast<uint8_t>(tip[i]);
    return r;
}

TEST(NotifyIcon, FirstVersionLayoutOfThe64BitShell) {
    // Pointer-sized handles move the tip to offset 40; the first version's tip is 64 bytes.
    EXPECT_EQ(offsetof(NOTIFYICONDATAA, szTip), 40u);
    EXPECT_EQ(toNotifyIconData(record(1, 7, 2, "x")).cbSize, 104u);
}

TEST(NotifyIcon, TheCoresRecordBecomesTheShellsRecord) {
    // The record exactly as startup fills it, on the sim backend.
    const auto folder = std::filesystem::temp_directory_path() / "tarnwell-notify-test";
    std::filesystem::create_directories(folder);
    tw::sim::SimPlatform sim(folder.string());
    tw::Form1 form(sim);
    sim.attach(&form);
    sim.load();
    ASSERT_EQ(sim.trayAdds.size(), 1u);
    ASSERT_EQ(sim.trayAdds[0].cbSize(), 89u);

    const NOTIFYICONDATAA d = toNotifyIconData(sim.trayAdds[0]);
    EXPECT_EQ(d.cbSize, NOTIFYICONDATAA_V1_SIZE);
    EXPECT_EQ(d.hWnd, reinterpret_cast<HWND>(static_cast<intptr_t>(tw::sim::SimPlatform::kHwnd)));
    EXPECT_EQ(d.uID, 1u);
    EXPECT_EQ(d.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(d.uCallbackMessage, 512u);
    EXPECT_EQ(d.hIcon, reinterpret_cast<HICON>(static_cast<intptr_t>(tw::sim::SimPlatform::kIcon)));
    EXPECT_STREQ(d.szTip, "VELDRIN");
    std::filesystem::remove_all(folder);
}

TEST(NotifyIcon, HandlesWithTheTopBitSetAreSignExtended) {
    const NOTIFYICONDATAA d = toNotifyIconData(record(0xFFFF1234u, 7, 0x80000010u, "t"));
    EXPECT_EQ(reinterpret_cast<intptr_t>(d.hWnd), -0xEDCC);
    EXPECT_EQ(reinterpret_cast<intptr_t>(d.hIcon), -0x7FFFFFF0LL);
}

TEST(NotifyIcon, OnlyTheFlagsOfTheFirstVersionPass) {
    // NIF_STATE (8) and NIF_INFO (0x10) name fields that the first version's layout lacks.
    EXPECT_EQ(toNotifyIconData(record(1, 0x1F, 2, "t")).uFlags, 7u);
    EXPECT_EQ(toNotifyIconData(record(1, NIF_TIP, 2, "t")).uFlags, static_cast<UINT>(NIF_TIP));
}

TEST(NotifyIcon, TipEndsAtItsFirstNulAndFitsSixtyThreeCharacters) {
    EXPECT_STREQ(toNotifyIconData(record(1, 7, 2, std::string("ab\0cd", 5))).szTip, "ab");
    const NOTIFYICONDATAA d = toNotifyIconData(record(1, 7, 2, std::string(65, 'q')));
    EXPECT_EQ(std::string(d.szTip), std::string(63, 'q'));
}

}  // namespace
}  // namespace tw_win32::test
