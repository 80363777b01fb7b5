// The Windows backend at the monitor's DPI, on a real window under Wine: WM_DPICHANGED gives the
// core the new scale with the window at the place and size Windows suggests, the twips follow
// the window's DPI, the face shows whole at any size, and the icon resource holds every size in
// full colour, the window's small icon the one that fits.
#include <gtest/gtest.h>

#include <string>

#include "fake_events.h"
#include "platform/win32/platform.h"

namespace tw_win32::test {
namespace {

struct ScaleEvents : RecordedEvents {
    void Form_ScaleChanged() override { lines.push_back("Form_ScaleChanged"); }
};

struct Dpi : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(platform.create()) << platform.error();
        platform.attach(&events);
        hwnd = toHwnd(platform.FormHwnd());
    }
    void TearDown() override {
        platform.UnloadForm();
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }
    RECT windowRect() const {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        return r;
    }
    Win32Platform platform{::GetModuleHandleW(nullptr)};
    ScaleEvents events;
    HWND hwnd = nullptr;
};

TEST_F(Dpi, ANewDpiGivesTheCoreItsScaleWithTheWindowWhereWindowsSuggests) {
    const double before = platform.FormScale();
    const WindowDc screen(nullptr);
    EXPECT_DOUBLE_EQ(before, ::GetDeviceCaps(screen.get(), LOGPIXELSX) / 96.0);
    RECT suggested{300, 200, 476, 376};
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_DOUBLE_EQ(platform.FormScale(), 2);
    EXPECT_DOUBLE_EQ(platform.TwipsPerPixelX(), 7.5);
    EXPECT_DOUBLE_EQ(platform.TwipsPerPixelY(), 7.5);
    const RECT r = windowRect();
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, 176);
    EXPECT_EQ(events.count("Form_ScaleChanged"), 1u);
    // The core's placement in twips lands on the real pixels at the new DPI.
    platform.SetFormWidth(132 * platform.TwipsPerPixelX());
    EXPECT_EQ(windowRect().right - windowRect().left, 132);
    // The same DPI again is only a change of screens.
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(events.count("Form_ScaleChanged"), 1u);
    EXPECT_GE(events.count("Screens_Changed"), 2u);
}

TEST_F(Dpi, TheFaceShowsWholeAtAnySize) {
    // A face of 172 x 172, dark to the lower right: the window shows all of it, not 86 x 86.
    tw::Surface face("Picture1", 172, 172, tw::rgb(10, 20, 30));
    platform.SetFormWidth(176 * platform.TwipsPerPixelX());
    platform.SetFormHeight(176 * platform.TwipsPerPixelY());
    platform.SetFormLeft(0);
    platform.SetFormTop(0);
    platform.SetFormVisible(true);
    platform.RefreshPicture1(face);
    ::UpdateWindow(hwnd);
    const WindowDc dc(hwnd);
    EXPECT_EQ(::GetPixel(dc.get(), 160, 160), RGB(10, 20, 30));
    EXPECT_EQ(::GetPixel(dc.get(), 174, 174), RGB(240, 240, 240));  // the margin beside the face
    // A press on the face's lower right is the face's, beside it the window's margin.
    ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(150, 150));
    ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(173, 150));
    EXPECT_EQ(events.count("Picture1_MouseDown(2,0,150,150)"), 1u);
    EXPECT_EQ(events.count("Picture1_MouseDown(2,0,173,150)"), 0u);
}

// The width and colour depth of an icon's picture.
std::pair<int, int> iconPicture(HICON icon) {
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return {0, 0};
    BITMAP bm{};
    ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
    return {bm.bmWidth, bm.bmBitsPixel};
}

TEST_F(Dpi, TheIconResourceHoldsEverySizeInFullColour) {
    for (const int size : {16, 20, 24, 32, 48, 256}) {
        SCOPED_TRACE(size);
        const Icon icon(static_cast<HICON>(
            ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
        ASSERT_TRUE(icon);
        const auto [width, bits] = iconPicture(icon.get());
        EXPECT_EQ(width, size);
        EXPECT_EQ(bits, 32);
    }
    // The window's (and the tray's) small icon is the small size's own image.
    platform.LoadFormIcon(101);
    const auto small = reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
    const auto big = reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
    EXPECT_EQ(iconPicture(small).first, ::GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(iconPicture(big).first, ::GetSystemMetrics(SM_CXICON));
    EXPECT_NE(small, big);
}

}  // namespace
}  // namespace tw_win32::test
