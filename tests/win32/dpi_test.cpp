// The Windows backend at the monitor's DPI, on a real window under Wine: WM_DPICHANGED gives the
// core the new scale with the window at the place and size Windows suggests, the twips follow
// the window's DPI, the face shows whole at any size, and the icon resource holds every size in
// full colour, the window's small icon the one that fits; the tray's icon fits the taskbar's DPI
// and is picked again when that changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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

// A stand-in for the shell's taskbar (its window class, which the clock asks for the taskbar's
// DPI), made while this thread is DPI-unaware (Wine: at 96) or system aware (at the system DPI).
struct StandInTaskbar {
    explicit StandInTaskbar(bool unaware) {
        using SetContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
        const auto set = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
        WNDCLASSW c{};
        c.lpfnWndProc = ::DefWindowProcW;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.lpszClassName = L"Shell_TrayWnd";
        ::RegisterClassW(&c);  // once: later calls find it there
        const DPI_AWARENESS_CONTEXT before =
            set != nullptr ? set(unaware ? DPI_AWARENESS_CONTEXT_UNAWARE : DPI_AWARENESS_CONTEXT_SYSTEM_AWARE)
                           : nullptr;
        hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 c.hInstance, nullptr);
        if (before != nullptr) set(before);
    }
    ~StandInTaskbar() { ::DestroyWindow(hwnd); }
    StandInTaskbar(const StandInTaskbar&) = delete;
    StandInTaskbar& operator=(const StandInTaskbar&) = delete;
    HWND hwnd = nullptr;
};

// HKCU\Control Panel\Desktop\LogPixels (Wine's system DPI, read at a program's start) set for
// a while, the value before put back.
struct LogPixels {
    explicit LogPixels(DWORD dpi) {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr);
        DWORD size = sizeof before;
        had = ::RegQueryValueExW(key, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&before), &size) ==
              ERROR_SUCCESS;
        ::RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~LogPixels() {
        if (had)
            ::RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before), sizeof before);
        else ::RegDeleteValueW(key, L"LogPixels");
        ::RegCloseKey(key);
    }
    LogPixels(const LogPixels&) = delete;
    LogPixels& operator=(const LogPixels&) = delete;
    HKEY key = nullptr;
    DWORD before = 0;
    bool had = false;
};

int smallIconAt(UINT dpi) {
    using ForDpiFn = int(WINAPI*)(int, UINT);
    const auto forDpi = reinterpret_cast<ForDpiFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    return forDpi != nullptr ? forDpi(SM_CXSMICON, dpi) : 0;
}

// Wine gives every window of a program the system's DPI except those made while DPI-unaware:
// the checks run in a child of this test started at a system DPI of 192, where a taskbar at 96
// and one at 192 can stand in turn beside a clock at 192.
TEST(DpiTray, TheTrayIconFitsTheTaskbarsDpiAndIsPickedAgainWhenThatChanges) {
    if (std::getenv("TARNWELL_DPI_CHILD") == nullptr) {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=DpiTray.*";
        // The child leaves this file once its checks have run through.
        wchar_t folder[MAX_PATH] = {}, done[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, folder);
        ::GetTempFileNameW(folder, L"tw", 0, done);
        ::DeleteFileW(done);
        ::SetEnvironmentVariableW(L"TARNWELL_DPI_CHILD", done);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        DWORD status = 1;
        {
            const LogPixels at192(192);
            ASSERT_TRUE(
                ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
            ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
            ::GetExitCodeProcess(pi.hProcess, &status);
        }
        ::SetEnvironmentVariableW(L"TARNWELL_DPI_CHILD", nullptr);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        EXPECT_EQ(status, 0u) << "the checks at 192 DPI failed (their output is above)";
        EXPECT_TRUE(::DeleteFileW(done)) << "the checks at 192 DPI did not run through";
        return;
    }
    ASSERT_EQ(smallIconAt(96), 16);
    ASSERT_EQ(smallIconAt(192), 32);
    auto taskbar = std::make_unique<StandInTaskbar>(true);  // at 96, on the primary monitor
    Win32Platform platform{::GetModuleHandleW(nullptr)};
    RecordedEvents events;
    ASSERT_TRUE(platform.create()) << platform.error();
    platform.attach(&events);
    const HWND hwnd = toHwnd(platform.FormHwnd());
    const tw::HICON icon = platform.LoadFormIcon(101);
    tw::NotifyIconData record;
    record.setWord(0, tw::NotifyIconData::kSize);
    record.setWord(4, static_cast<uint32_t>(platform.FormHwnd()));
    record.setWord(8, 1);
    record.setWord(12, NIF_ICON);
    record.setWord(20, static_cast<uint32_t>(icon));
    platform.Shell_NotifyIconA(NIM_ADD, record);
    auto windowsSmallIcon = [&] { return reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)); };
    ASSERT_NE(platform.trayIcon(), nullptr);
    EXPECT_EQ(iconPicture(platform.trayIcon()).first, 16) << "the taskbar's size, though the system is at 192";

    // The clock dragged onto a monitor at 192: the taskbar stays at 96, and so does its icon.
    RECT suggested{300, 200, 476, 376};
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_DOUBLE_EQ(platform.FormScale(), 2);
    EXPECT_EQ(iconPicture(platform.trayIcon()).first, 16);

    // The taskbar's monitor set to 200 % (the work area changes with the taskbar's size): the
    // icon of 32 pixels, the window's small icon too.
    taskbar = std::make_unique<StandInTaskbar>(false);
    ::SendMessageW(hwnd, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(iconPicture(platform.trayIcon()).first, 32);
    EXPECT_EQ(windowsSmallIcon(), platform.trayIcon());

    // A taskbar restarted at 96 (TaskbarCreated): 16 again.
    taskbar = std::make_unique<StandInTaskbar>(true);
    ::SendMessageW(hwnd, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(iconPicture(platform.trayIcon()).first, 16);
    // ... and one at 192 with the clock's own DPI changing meanwhile.
    taskbar = std::make_unique<StandInTaskbar>(false);
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(iconPicture(platform.trayIcon()).first, 32);
    platform.Shell_NotifyIconA(NIM_DELETE, record);
    platform.UnloadForm();
    if (!HasFailure()) {
        const HANDLE done = ::CreateFileA(std::getenv("TARNWELL_DPI_CHILD"), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (done != INVALID_HANDLE_VALUE) ::CloseHandle(done);
    }
}

}  // namespace
}  // namespace tw_win32::test
