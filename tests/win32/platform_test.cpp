// The Windows backend's own work, on a real window under Wine: native messages become the
// core's events, the form runtime's services (placement in twips, timers, resources, the
// clipboard, the program's folder, text) and the calls handed straight to Windows.
#include "platform/win32/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clipboard_holder.h"
#include "fake_events.h"
#include "platform/bmp.h"
#include "platform/win32/text.h"

namespace tw_win32::test {
namespace {

struct PlatformFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(platform.create()) << platform.error();
        platform.attach(&events);
        hwnd = toHwnd(platform.FormHwnd());
        ASSERT_TRUE(::IsWindow(hwnd));
    }
    void TearDown() override {
        // The window's end asks the message loop to end; the next case's loop must not see it.
        platform.UnloadForm();
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }

    // Handles the program's messages until `done` holds or the deadline passes.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            platform.DoEvents();
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        return true;
    }

    Win32Platform platform{::GetModuleHandleW(nullptr)};
    RecordedEvents events;
    HWND hwnd = nullptr;
};

TEST_F(PlatformFixture, ClockWindowIsABorderlessHiddenToolWindow) {
    EXPECT_FALSE(platform.FormVisible());
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    EXPECT_NE(style & WS_POPUP, 0u);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0u);
    EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0u);  // no taskbar button
}

TEST_F(PlatformFixture, PlacementInTwipsFollowsTheScreensScale) {
    const WindowDc screen(nullptr);
    EXPECT_DOUBLE_EQ(platform.TwipsPerPixelX(), 1440.0 / ::GetDeviceCaps(screen.get(), LOGPIXELSX));
    EXPECT_DOUBLE_EQ(platform.TwipsPerPixelY(), 1440.0 / ::GetDeviceCaps(screen.get(), LOGPIXELSY));
    const double tx = platform.TwipsPerPixelX(), ty = platform.TwipsPerPixelY();
    platform.SetFormLeft(-37 * tx);
    platform.SetFormTop(211 * ty);
    platform.SetFormWidth(88 * tx);
    platform.SetFormHeight(88 * ty);
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, -37);
    EXPECT_EQ(r.top, 211);
    EXPECT_EQ(r.right - r.left, 88);
    EXPECT_EQ(r.bottom - r.top, 88);
    EXPECT_DOUBLE_EQ(platform.FormLeft(), -37 * tx);
    EXPECT_DOUBLE_EQ(platform.FormTop(), 211 * ty);
}

TEST_F(PlatformFixture, VisibleFlagShowsAndHidesTheWindow) {
    platform.SetFormVisible(true);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_TRUE(platform.FormVisible());
    platform.SetFormVisible(false);
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    EXPECT_FALSE(platform.FormVisible());
}

TEST_F(PlatformFixture, TimerMessagesReachTheirHandlers) {
    ::PostMessageW(hwnd, WM_TIMER, 2, 0);
    ::PostMessageW(hwnd, WM_TIMER, 1, 0);
    platform.DoEvents();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"Timer2_Timer", "Timer1_Timer"}));
}

TEST_F(PlatformFixture, AnEnabledTimerWithAnIntervalTicks) {
    platform.SetTimerInterval(tw::TimerId::Timer2, 20);
    platform.SetTimerEnabled(tw::TimerId::Timer2, true);
    EXPECT_TRUE(pumpUntil([&] { return events.count("Timer2_Timer") >= 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(events.count("Timer1_Timer"), 0u);
}

TEST_F(PlatformFixture, IntervalZeroOrDisabledGivesNoTicks) {
    platform.SetTimerInterval(tw::TimerId::Timer1, 0);
    platform.SetTimerEnabled(tw::TimerId::Timer1, true);
    platform.SetTimerInterval(tw::TimerId::Timer2, 15);
    platform.SetTimerEnabled(tw::TimerId::Timer2, true);
    platform.SetTimerEnabled(tw::TimerId::Timer2, false);
    // Either would have ticked a dozen times in this wait.
    const bool ticked = pumpUntil([&] { return !events.lines.empty(); }, std::chrono::milliseconds(250));
    EXPECT_FALSE(ticked) << events.lines.front();
}

TEST_F(PlatformFixture, EnablingAgainStartsAFullInterval) {
    platform.SetTimerInterval(tw::TimerId::Timer2, 400);
    platform.SetTimerEnabled(tw::TimerId::Timer2, true);
    // Most of an interval passes; then disabling and enabling starts a whole new one.
    pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    const size_t before = events.count("Timer2_Timer");
    const auto restart = std::chrono::steady_clock::now();
    platform.SetTimerEnabled(tw::TimerId::Timer2, false);
    platform.SetTimerEnabled(tw::TimerId::Timer2, true);
    ASSERT_TRUE(pumpUntil([&] { return events.count("Timer2_Timer") > before; }, std::chrono::seconds(5)));
    EXPECT_GE(std::chrono::steady_clock::now() - restart, std::chrono::milliseconds(380));
}

// A core that watches a zone far from the pointer: Timer1 comes only when something the tick
// reads can have changed.
struct WatchedEvents final : RecordedEvents {
    explicit WatchedEvents(Win32Platform& p) : platform(p) {}
    // The tick samples the pointer and Ctrl first, as the clock's does; then, when asked to, it
    // yields as the face's drawing does.
    void Timer1_Timer() override {
        tw::POINT pt;
        platform.GetCursorPos(pt);
        ctrl = platform.GetAsyncKeyState(tw::kVK_CONTROL);
        RecordedEvents::Timer1_Timer();
        if (!yields) return;
        if (beforeYield) beforeYield();
        const size_t looks = platform.queueLooks();
        platform.DoEvents();
        yieldLooks += platform.queueLooks() - looks;
        lines.push_back("yielded");
    }
    std::optional<tw::TickWatch> Timer1_Watch() const override { return zone; }
    Win32Platform& platform;
    tw::TickWatch zone{-3000, -3000, -2913, -2913};
    int16_t ctrl = 0;  // as the last tick found it
    bool yields = false;
    std::function<void()> beforeYield;  // what the tick does before its yield
    size_t yieldLooks = 0;              // the looks into the queue that the ticks' yields made
};

struct WatchedFixture : PlatformFixture {
    void SetUp() override {
        PlatformFixture::SetUp();
        platform.attach(&watched);
        platform.SetFormVisible(true);
        platform.SetTimerInterval(tw::TimerId::Timer1, 1);
        platform.SetTimerEnabled(tw::TimerId::Timer1, true);
        // The first tick at the timer's own rate; then the plan holds.
        ASSERT_TRUE(pumpUntil([&] { return watched.count("Timer1_Timer") == 1; }, std::chrono::seconds(5)));
    }
    size_t ticks() const { return watched.count("Timer1_Timer"); }
    WatchedEvents watched{platform};
};

TEST_F(WatchedFixture, TheClockSetResumeAndTheScreensTick) {
    const UINT cases[][2] = {{WM_TIMECHANGE, 0},
                             {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC},
                             {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND},
                             {WM_DISPLAYCHANGE, 32}};
    for (const auto& c : cases) {
        const size_t before = ticks();
        ::SendMessageW(hwnd, c[0], c[1], 0);
        EXPECT_EQ(ticks(), before + 1) << "message " << c[0] << " " << c[1];
    }
    const size_t before = ticks();
    ::SendMessageW(hwnd, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);  // going to sleep: nothing to see
    EXPECT_EQ(ticks(), before);
}

TEST_F(WatchedFixture, ThePointerOverTheWindowTicksTheTraysCallbackNot) {
    size_t before = ticks();
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    EXPECT_EQ(ticks(), before + 1);
    before = ticks();
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 1, MAKELPARAM(WM_LBUTTONDOWN, 0));
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(watched.count("Form_MouseMove(513)"), 1u);
    before = ticks();
    ::SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ticks(), before + 1);
}

TEST_F(WatchedFixture, AnIdleClockWakesAtTheBoundariesOnly) {
    // Second hand on: a tick at each second, where the old 1 ms timer gave some 150 in this time.
    platform.SetSecondsShown(true);
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);  // the boundary chosen anew
    const size_t before = ticks();
    pumpUntil([] { return false; }, std::chrono::milliseconds(2200));
    EXPECT_GE(ticks() - before, 1u);
    EXPECT_LE(ticks() - before, 3u);
}

TEST_F(WatchedFixture, InTheZoneItPollsHiddenOutsideItWaitsForThePointersMotion) {
    ::POINT at{};
    ::GetCursorPos(&at);
    watched.zone = tw::TickWatch{at.x - 5, at.y - 5, at.x + 5, at.y + 5};
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));  // a tick finds the pointer inside
    size_t before = ticks();
    EXPECT_TRUE(pumpUntil([&] { return ticks() >= before + 5; }, std::chrono::seconds(2)));
    // Out of the zone and hidden (from the tray): no poll at all; the mouse's raw motion ticks.
    watched.zone = tw::TickWatch{-3000, -3000, -2913, -2913};
    platform.SetFormVisible(false);
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);  // a tick, and the plan after it
    before = ticks();
    pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_LE(ticks() - before, 1u) << "a hidden clock with the pointer away polled";
    ::SYSTEMTIME first{}, last{};
    ::GetLocalTime(&first);
    ::SendMessageW(hwnd, WM_INPUT, RIM_INPUTSINK, 0);
    ::SendMessageW(hwnd, WM_INPUT, RIM_INPUTSINK, 0);
    before = ticks();
    EXPECT_TRUE(pumpUntil([&] { return ticks() > before; }, std::chrono::milliseconds(200))) << "raw motion";
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    ::GetLocalTime(&last);
    const size_t boundaries = first.wMinute != last.wMinute ? 1 : 0;  // the minute's tick fell in
    EXPECT_EQ(ticks() - before, 1u + boundaries) << "one tick for a burst of motion";
    // Shown again and out of the zone: the poll stays off.
    platform.SetFormVisible(true);
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);
    before = ticks();
    pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_LE(ticks() - before, 1u);  // a minute's boundary may fall in
}

TEST_F(WatchedFixture, APointerRestingInTheZoneIsPolledSlowly) {
    ::POINT at{};
    ::GetCursorPos(&at);
    watched.zone = tw::TickWatch{at.x - 5, at.y - 5, at.x + 5, at.y + 5};
    // Shown (Ctrl held): Ctrl's release is heard of by no message, so the poll backs off only.
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);
    pumpUntil([] { return false; }, std::chrono::milliseconds(PollPace::kRestAfterMs + 200));
    size_t before = ticks();
    auto start = std::chrono::steady_clock::now();
    pumpUntil([] { return false; }, std::chrono::seconds(1));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    size_t n = ticks() - before;
    EXPECT_GE(n, 5u) << "shown: it still polls";
    EXPECT_LE(n, static_cast<size_t>(ms.count() / PollPace::kRestingMs + 2)) << "shown: at the resting pace";
    // Hidden under it: the raw input of the mouse and the keyboard tells of the pointer's
    // motion and of Ctrl; the poll is only the net for a pointer moved otherwise.
    platform.SetFormVisible(false);
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);
    before = ticks();
    start = std::chrono::steady_clock::now();
    pumpUntil([] { return false; }, std::chrono::milliseconds(2 * PollPace::kNetMs + 300));
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    n = ticks() - before;
    EXPECT_GE(n, 1u) << "hidden: the net";
    EXPECT_LE(n, static_cast<size_t>(ms.count() / PollPace::kNetMs + 1)) << "hidden: at the net's pace";
}

// Another program's keyboard (tests/win32/keyboard.cpp, beside this program), kept running.
class OtherKeyboard {
public:
    OtherKeyboard() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr, childOut = nullptr, in = nullptr, out = nullptr;
        if (!::CreatePipe(&childIn, &in, &inherit, 0) || !::CreatePipe(&out, &childOut, &inherit, 0)) return;
        const KernelObject childInOwned(childIn), childOutOwned(childOut);
        to_.reset(in);
        from_.reset(out);
        ::SetHandleInformation(in, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(out, HANDLE_FLAG_INHERIT, 0);
        std::wstring command(MAX_PATH, L'\0');
        command.resize(::GetModuleFileNameW(nullptr, command.data(), MAX_PATH));
        command = L"\"" + command.substr(0, command.rfind(L'\\') + 1) + L"keyboard.exe\"";
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = childIn;
        start.hStdOutput = childOut;
        start.hStdError = childOut;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                              &start, &process))
            return;
        process_.reset(process.hProcess);
        ::CloseHandle(process.hThread);
        ready_ = answer() == "ready";
    }
    ~OtherKeyboard() {
        to_.reset();  // its input ends: it ends
        if (process_) ::WaitForSingleObject(process_.get(), 5000);
    }
    OtherKeyboard(const OtherKeyboard&) = delete;
    OtherKeyboard& operator=(const OtherKeyboard&) = delete;
    // Running, and its window has the foreground.
    bool ready() const { return ready_; }
    // Presses or releases the key; true once the system has it.
    bool key(bool down, int vk) {
        const std::string line = std::string(down ? "down " : "up ") + std::to_string(vk) + "\n";
        DWORD n = 0;
        return ::WriteFile(to_.get(), line.data(), static_cast<DWORD>(line.size()), &n, nullptr) && answer() == "ok";
    }

private:
    std::string answer() {
        std::string line;
        char c = 0;
        DWORD n = 0;
        while (::ReadFile(from_.get(), &c, 1, &n, nullptr) && n == 1 && c != '\n')
            if (c != '\r') line += c;
        return line;
    }
    KernelObject to_, from_, process_;
    bool ready_ = false;
};

struct RawKeysFixture : WatchedFixture {
    void TearDown() override {
        keyboard.key(false, VK_CONTROL);
        WatchedFixture::TearDown();
    }
    // Handles the program's messages as pumpUntil does, and looks at Ctrl every few
    // milliseconds meanwhile, as a busy program may.
    bool pumpLooking(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
        return pumpUntil(
            [&] {
                ::GetAsyncKeyState(VK_CONTROL);
                return done();
            },
            deadline);
    }
    // Right after the net's tick: the next is a second away.
    void afterTheNet() {
        const size_t n = ticks();
        ASSERT_TRUE(pumpLooking([&] { return ticks() > n; }, std::chrono::milliseconds(PollPace::kNetMs + 500)));
    }
    OtherKeyboard keyboard;
};

TEST_F(RawKeysFixture, UnderThePointerTheHiddenClockHearsCtrlWithoutAPoll) {
    ASSERT_TRUE(keyboard.ready());
    ::POINT at{};
    ::GetCursorPos(&at);
    watched.zone = tw::TickWatch{at.x - 5, at.y - 5, at.x + 5, at.y + 5};
    platform.SetFormVisible(false);
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);
    // Pressed in another program: a tick soon, well before the net's, and it finds Ctrl down,
    // though the clock's program looked at the keys a moment before (Wine then answers from a
    // cache of the keys up).
    afterTheNet();
    size_t before = ticks();
    ASSERT_TRUE(keyboard.key(true, VK_CONTROL));
    EXPECT_TRUE(pumpLooking([&] { return ticks() > before; }, std::chrono::milliseconds(200))) << "Ctrl pressed";
    EXPECT_LT(watched.ctrl, 0) << "the tick of Ctrl's press found it up";
    // Held, the key repeats its press: no news.
    afterTheNet();
    before = ticks();
    ASSERT_TRUE(keyboard.key(true, VK_CONTROL));
    ASSERT_TRUE(keyboard.key(true, VK_CONTROL));
    pumpLooking([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(ticks(), before) << "a repeated press ticked";
    // Released: a tick soon, and it finds Ctrl up. Other keys are no news.
    ASSERT_TRUE(keyboard.key(false, VK_CONTROL));
    EXPECT_TRUE(pumpLooking([&] { return ticks() > before; }, std::chrono::milliseconds(200))) << "Ctrl released";
    EXPECT_GE(watched.ctrl, 0) << "the tick of Ctrl's release found it down";
    afterTheNet();
    before = ticks();
    ASSERT_TRUE(keyboard.key(true, VK_SHIFT));
    ASSERT_TRUE(keyboard.key(false, VK_SHIFT));
    ASSERT_TRUE(keyboard.key(true, 'A'));
    ASSERT_TRUE(keyboard.key(false, 'A'));
    pumpLooking([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(ticks(), before) << "other keys ticked";
}

TEST_F(WatchedFixture, ThePointerMovedWithoutAMouseUnderTheHiddenClockEndsTheTrustInRawInput) {
    ::POINT at{};
    ::GetCursorPos(&at);
    watched.zone = tw::TickWatch{at.x - 5, at.y - 5, at.x + 5, at.y + 5};
    platform.SetFormVisible(false);
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);
    size_t before = ticks();
    ASSERT_TRUE(pumpUntil([&] { return ticks() > before; }, std::chrono::milliseconds(PollPace::kNetMs + 500)));
    // Moved by a program (no raw motion), still in the zone: the net catches it, and from then on
    // the poll keeps its own pace.
    ASSERT_TRUE(::SetCursorPos(at.x + 2, at.y));
    struct Back {
        ::POINT at;
        ~Back() { ::SetCursorPos(at.x, at.y); }
    } back{at};
    before = ticks();
    ASSERT_TRUE(pumpUntil([&] { return ticks() > before; }, std::chrono::milliseconds(PollPace::kNetMs + 500)));
    before = ticks();
    pumpUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_GE(ticks() - before, 4u) << "the poll stayed the net's";
}

TEST_F(WatchedFixture, WithThePointerKnownOutsideATickAsksNothing) {
    // Second hand on: a tick at each second. The pointer away from the zone and no news of it:
    // the first tick's sample holds for the next ones.
    platform.SetSecondsShown(true);
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);  // a tick that samples, and the boundary anew
    const size_t queries = platform.pointerQueries(), before = ticks();
    ASSERT_TRUE(pumpUntil([&] { return ticks() >= before + 2; }, std::chrono::milliseconds(2500)));
    EXPECT_EQ(platform.pointerQueries(), queries) << "a boundary tick queried the pointer or Ctrl";
    // The pointer over the window: the next tick asks for the pointer again, and, as it finds
    // the pointer outside the zone, not for Ctrl.
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    EXPECT_EQ(platform.pointerQueries(), queries + 1);
    // So does a tick after the window was hidden and shown again.
    platform.SetFormVisible(false);
    platform.SetFormVisible(true);
    size_t again = platform.pointerQueries(), next = ticks();
    ASSERT_TRUE(pumpUntil([&] { return ticks() > next; }, std::chrono::milliseconds(1500)));
    EXPECT_EQ(platform.pointerQueries(), again + 1);
    // With the pointer inside the zone, Ctrl decides: asked too.
    ::POINT at{};
    ::GetCursorPos(&at);
    watched.zone = tw::TickWatch{at.x - 5, at.y - 5, at.x + 5, at.y + 5};
    again = platform.pointerQueries();
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    EXPECT_EQ(platform.pointerQueries(), again + 2);
}

TEST_F(WatchedFixture, AYieldInATimersTickAsksTheQueueNothingYetHandlesWhatWaits) {
    watched.yields = true;
    platform.SetSecondsShown(true);
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);  // a tick, and the boundary anew
    // Second hand on: the ticks come by timer messages, which the queue hands out only when
    // nothing else waits.
    size_t before = ticks();
    watched.yieldLooks = 0;
    ASSERT_TRUE(pumpUntil([&] { return ticks() >= before + 2; }, std::chrono::milliseconds(2500)));
    EXPECT_EQ(watched.yieldLooks, 0u) << "a boundary tick's yield looked into the queue";
    // A tick of another message: its yield handles what waits (the tray's click, posted).
    ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(WM_LBUTTONDOWN, 0));
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);
    EXPECT_EQ(watched.count("Form_MouseMove(513)"), 1u) << "the yield of a sent message's tick";
    // So does a timer's tick that has handled something else before its yield: what came
    // meanwhile waits.
    watched.beforeYield = [&] {
        ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(WM_RBUTTONUP, 0));
        ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(WM_MOUSEMOVE, 0));  // the tray's hover
        watched.beforeYield = nullptr;
    };
    before = ticks();
    ASSERT_TRUE(pumpUntil([&] { return ticks() > before; }, std::chrono::milliseconds(1500)));
    const auto& lines = watched.lines;
    const auto click = std::find(lines.begin(), lines.end(), "Form_MouseMove(517)");
    ASSERT_NE(click, lines.end());
    EXPECT_EQ(std::find(click, lines.end(), "yielded") - lines.begin(), std::ssize(lines) - 1)
        << "the click waited until after the yield of the timer's tick that handled more";
}

TEST_F(WatchedFixture, TheSecondsWakeRunsOnAtItsPeriodAndStopsWithTimer1) {
    platform.SetSecondsShown(true);
    ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);
    size_t before = ticks();
    pumpUntil([] { return false; }, std::chrono::milliseconds(3300));
    EXPECT_GE(ticks() - before, 3u) << "one wake a second";
    EXPECT_LE(ticks() - before, 4u);
    platform.SetTimerEnabled(tw::TimerId::Timer1, false);
    before = ticks();
    pumpUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(ticks(), before) << "the wake ran on without Timer1";
}

// The colour of a screen pixel, 0x00RRGGBB.
uint32_t screenPixel(int x, int y) {
    const WindowDc screen(nullptr);
    const COLORREF c = ::GetPixel(screen.get(), x, y);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST_F(PlatformFixture, Picture1GoesStraightOntoTheShownWindowAndAHiddenOneGetsItWhenShown) {
    ::SetWindowPos(hwnd, nullptr, 40, 40, 88, 88, SWP_NOZORDER | SWP_NOACTIVATE);
    platform.SetWindowPos(platform.FormHwnd(), tw::kHWND_TOPMOST, 0, 0, 0, 0, 0x43);
    const tw::Surface red("Picture1", 86, 86, 0xCC2211), blue("Picture1", 86, 86, 0x1133CC);
    platform.RefreshPicture1(red);
    EXPECT_TRUE(pumpUntil([] { return screenPixel(80, 80) == 0xCC2211; }, std::chrono::seconds(3)));
    platform.SetFormVisible(false);
    platform.RefreshPicture1(blue);
    platform.SetFormVisible(true);
    EXPECT_TRUE(pumpUntil([] { return screenPixel(80, 80) == 0x1133CC; }, std::chrono::seconds(3)))
        << "shown again with the picture it got while hidden: " << std::hex << screenPixel(80, 80);
}

TEST(PollPace, FullRateWhileThePointerOrCtrlChangesSlowerOnceTheyRest) {
    using P = tw::POINT;
    struct Step {
        P pointer;
        bool ctrl;
        uint32_t at;
        int32_t want;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"resting from the first sample on",
         {{{5, 5}, false, 1000, 15},
          {{5, 5}, false, 1499, 15},
          {{5, 5}, false, 1500, 100},
          {{5, 5}, false, 9000, 100}}},
        {"moving keeps the full rate", {{{5, 5}, false, 0, 15}, {{6, 5}, false, 400, 15}, {{6, 6}, false, 800, 15}}},
        {"a move after a rest: full rate again for a while",
         {{{5, 5}, false, 0, 15},
          {{5, 5}, false, 600, 100},
          {{9, 5}, false, 700, 15},
          {{9, 5}, false, 1199, 15},
          {{9, 5}, false, 1200, 100}}},
        {"Ctrl going down or up counts as a change",
         {{{5, 5}, false, 0, 15},
          {{5, 5}, false, 600, 100},
          {{5, 5}, true, 700, 15},
          {{5, 5}, true, 1300, 100},
          {{5, 5}, false, 1400, 15}}},
        {"the tick count wraps", {{{5, 5}, false, 0xFFFFFF00u, 15}, {{5, 5}, false, 0x200u, 100}}},
    };
    for (const auto& c : cases) {
        PollPace pace;
        EXPECT_EQ(pace.pollMs(), PollPace::kMovingMs) << c.what << ": before any sample";
        for (const Step& s : c.steps) {
            pace.sampled(s.pointer, s.ctrl, s.at);
            EXPECT_EQ(pace.pollMs(), s.want) << c.what << " at " << s.at;
        }
    }
}

TEST(CtrlKeys, OnlyAChangeOfCtrlIsNews) {
    constexpr uint16_t kPress = 0, kRelease = RI_KEY_BREAK, kRight = RI_KEY_E0;
    const struct {
        const char* what;
        std::vector<std::array<uint16_t, 3>> reports;  // vkey, flags, news wanted
    } cases[] = {
        {"a press, its repeats, its release",
         {{VK_CONTROL, kPress, 1}, {VK_CONTROL, kPress, 0}, {VK_CONTROL, kPress, 0}, {VK_CONTROL, kRelease, 1}}},
        {"both keys: the second press and the first release keep Ctrl down, still news once each side",
         {{VK_CONTROL, kPress, 1},
          {VK_CONTROL, kPress | kRight, 1},
          {VK_CONTROL, kPress | kRight, 0},
          {VK_CONTROL, kRelease, 1},
          {VK_CONTROL, kPress | kRight, 0},
          {VK_CONTROL, kRelease | kRight, 1}}},
        {"the sided keys a program sends",
         {{VK_LCONTROL, kPress, 1}, {VK_LCONTROL, kPress, 0}, {VK_RCONTROL, kPress, 1}, {VK_RCONTROL, kRelease, 1}}},
        {"a key held from before the first report: its first repeat and its release",
         {{VK_CONTROL, kPress | kRight, 1}, {VK_CONTROL, kPress | kRight, 0}, {VK_CONTROL, kRelease | kRight, 1}}},
        {"other keys", {{VK_SHIFT, kPress, 0}, {'A', kPress, 0}, {'A', kRelease, 0}, {VK_MENU, kRelease, 0}}},
    };
    for (const auto& c : cases) {
        CtrlKeys keys;
        for (const auto& r : c.reports)
            EXPECT_EQ(keys.reported(r[0], r[1]), r[2] != 0) << c.what << ": vkey " << r[0] << " flags " << r[1];
    }
    CtrlKeys keys;
    EXPECT_TRUE(keys.reported(VK_CONTROL, kPress));
    keys.reset();
    EXPECT_TRUE(keys.reported(VK_CONTROL, kPress)) << "after a reset the state is not known";
}

TEST_F(PlatformFixture, ButtonPressesOnTheFaceAreMouseDowns) {
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, 20));
    ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(85, 85));
    ::SendMessageW(hwnd, WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT, MAKELPARAM(0, 0));
    // The two-pixel margin beside Picture1 belongs to the form, which has no mouse-down.
    ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(86, 10));
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 87));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"Picture1_MouseDown(1,2,10,20)", "Picture1_MouseDown(2,0,85,85)",
                                                      "Picture1_MouseDown(4,1,0,0)"}));
}

TEST_F(PlatformFixture, TrayCallbackIsTheFormsMouseMoveWithTheMessageNumber) {
    // The callback message (WM_MOUSEMOVE) with uID 1 and the mouse message on the icon.
    for (UINT m : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MOUSEMOVE})
        ::SendMessageW(hwnd, tw::kWM_MOUSEMOVE, 1, static_cast<LPARAM>(m));
    auto mouseMove = [](uint32_t message) { return "Form_MouseMove(" + std::to_string(message) + ")"; };
    EXPECT_EQ(events.lines, (std::vector<std::string>{mouseMove(tw::kWM_LBUTTONDOWN), mouseMove(tw::kWM_RBUTTONDOWN),
                                                      mouseMove(tw::kWM_LBUTTONDBLCLK), mouseMove(tw::kWM_MOUSEMOVE)}));
}

TEST_F(PlatformFixture, ClosedBySystemIsReported) {
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    ::SendMessageW(hwnd, WM_ENDSESSION, FALSE, 0);  // the session goes on: nothing
    ::SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"Form_ClosedBySystem", "Form_ClosedBySystem"}));
    EXPECT_TRUE(::IsWindow(hwnd));  // the core unloads the window, the backend does not
}

TEST_F(PlatformFixture, TheClockIsNeverActivated) {
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    EXPECT_NE(exStyle & WS_EX_NOACTIVATE, 0u);
    EXPECT_EQ(
        ::SendMessageW(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
        MA_NOACTIVATE);
    // The core's topmost show (0x43) leaves the active window as it was.
    const HWND other = ::CreateWindowExW(0, L"STATIC", L"the user's window", WS_OVERLAPPEDWINDOW, 300, 300, 200, 100,
                                         nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::ShowWindow(other, SW_SHOW);
    ::SetForegroundWindow(other);
    ::SetActiveWindow(other);
    ASSERT_TRUE(pumpUntil([&] { return ::GetActiveWindow() == other; }, std::chrono::seconds(5)));
    platform.SetWindowPos(platform.FormHwnd(), tw::kHWND_TOPMOST, 0, 0, 0, 0, 0x43);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(::GetActiveWindow(), other);
    platform.SetFormVisible(false);
    platform.SetFormVisible(true);
    EXPECT_EQ(::GetActiveWindow(), other);
    ::DestroyWindow(other);
}

TEST_F(PlatformFixture, TheRealPlaceIsReportedOnShowAndMoveOnlyOnChange) {
    platform.SetFormLeft(100 * platform.TwipsPerPixelX());  // hidden: nothing to report
    platform.SetFormTop(200 * platform.TwipsPerPixelY());
    EXPECT_TRUE(events.lines.empty());
    platform.SetWindowPos(platform.FormHwnd(), tw::kHWND_TOPMOST, 0, 0, 0, 0, 0x43);            // shown
    ::SetWindowPos(hwnd, nullptr, 140, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);  // moved by another
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    platform.SetFormVisible(false);
    platform.SetFormVisible(true);  // shown again at the same place: nothing new
    EXPECT_EQ(events.lines, (std::vector<std::string>{"Form_Moved(100,200)", "Form_Moved(140,260)"}));
}

TEST_F(PlatformFixture, ChangesOfScreensAreReported) {
    ::SendMessageW(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    ::SendMessageW(hwnd, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    ::SendMessageW(hwnd, WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0);  // not the work area: nothing
    RECT suggested{0, 0, 88, 88};
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"Screens_Changed", "Screens_Changed", "Screens_Changed"}));
}

TEST_F(PlatformFixture, MonitorsHaveTheirWorkAreasInside) {
    const std::vector<tw::Monitor> monitors = platform.Monitors();
    ASSERT_FALSE(monitors.empty());
    for (const tw::Monitor& m : monitors) {
        EXPECT_LT(m.area.left, m.area.right);
        EXPECT_LE(m.area.left, m.work.left);
        EXPECT_LE(m.work.right, m.area.right);
        EXPECT_LE(m.area.top, m.work.top);
        EXPECT_LE(m.work.bottom, m.area.bottom);
    }
    EXPECT_EQ(monitors[0].area.right - monitors[0].area.left, ::GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(PlatformFixture, OneClaimPerSettingsFileHoweverSpelledAndItsRequestReachesTheHolder) {
    const std::string folder = platform.AppPath();
    const std::string path = folder + "\\claim-test\\tarnwell.ini";
    ASSERT_TRUE(platform.ClaimSettingsFile(path));
    {
        Win32Platform second(::GetModuleHandleW(nullptr));
        std::string spelled = path;
        for (char& c : spelled) c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
        EXPECT_FALSE(second.ClaimSettingsFile(spelled)) << "the same file in capitals";
        EXPECT_FALSE(second.ClaimSettingsFile(folder + "\\claim-test\\..\\claim-test\\tarnwell.ini"));
        EXPECT_TRUE(second.ClaimSettingsFile(folder + "\\other\\tarnwell.ini")) << "another file";
        second.SignalRunningClock(path);
    }
    ASSERT_TRUE(pumpUntil([&] { return events.count("Form_ShowAsked") == 1; }, std::chrono::seconds(5)));
}

TEST_F(PlatformFixture, UnloadDestroysTheWindowAndItsDialog) {
    tw::AlarmFields fields;
    platform.DialogLoad(fields);
    const HWND dialog = ::FindWindowW(nullptr, L"Timer Setting");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), hwnd);
    platform.UnloadForm();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(platform.FormHwnd(), 0);
}

TEST_F(PlatformFixture, HidingTheClockLeavesTheDialogShown) {
    tw::AlarmFields fields;
    platform.DialogLoad(fields);
    platform.SetFormVisible(true);
    platform.DialogShow();
    const HWND dialog = ::FindWindowW(nullptr, L"Timer Setting");
    ASSERT_NE(dialog, nullptr);
    platform.SetFormVisible(false);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    platform.DialogHide();
    EXPECT_FALSE(::IsWindowVisible(dialog));
    platform.DialogUnload();
    EXPECT_FALSE(::IsWindow(dialog));
}

TEST_F(PlatformFixture, TabInTheDialogFollowsTheTabIndex) {
    tw::AlarmFields fields;
    platform.DialogLoad(fields);
    platform.DialogShow();
    const HWND dialog = ::FindWindowW(nullptr, L"Timer Setting");
    ASSERT_NE(dialog, nullptr);
    const HWND cancel = ::FindWindowExW(dialog, nullptr, L"Button", L"cancel");
    ASSERT_TRUE(pumpUntil([&] { return ::GetFocus() == cancel; }, std::chrono::seconds(5)))
        << "\"cancel\" has the focus when the dialog is first shown";
    // The message loop hands Tab to the dialog manager: the focus moves to Check1(0).
    ::PostMessageW(cancel, WM_KEYDOWN, VK_TAB, 0);
    platform.DoEvents();
    const HWND focus = ::GetFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus, ::GetNextDlgTabItem(dialog, cancel, FALSE));
    wchar_t caption[16] = {};
    ::GetWindowTextW(focus, caption, 16);
    EXPECT_STREQ(caption, L"ON");
}

TEST_F(PlatformFixture, ARestartedTaskbarGetsTheIconBack) {
    tw::NotifyIconData record;
    record.setWord(0, tw::NotifyIconData::kSize);
    record.setWord(4, static_cast<uint32_t>(platform.FormHwnd()));
    record.setWord(8, 7);
    record.setWord(12, 7);
    record.setWord(16, tw::kWM_MOUSEMOVE);
    record.setWord(20, static_cast<uint32_t>(platform.LoadFormIcon(101)));
    ASSERT_NE(platform.Shell_NotifyIconA(tw::kNIM_ADD, record), 0) << "no notification area";
    NOTIFYICONDATAA data = toNotifyIconData(record);
    // The taskbar forgets the icon (removed behind the backend's back, as by a restart)...
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &data));
    ASSERT_FALSE(::Shell_NotifyIconA(NIM_DELETE, &data));
    // ...and announces itself: the icon is there again.
    ::SendMessageW(hwnd, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &data));
    // Once the clock itself removed it, the icon does not come back.
    ::Shell_NotifyIconA(NIM_ADD, &data);
    platform.Shell_NotifyIconA(tw::kNIM_DELETE, record);
    ::SendMessageW(hwnd, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_FALSE(::Shell_NotifyIconA(NIM_DELETE, &data));
}

TEST_F(PlatformFixture, AnIconTheShellRefusedIsOfferedAgainUntilItIsThere) {
    tw::NotifyIconData record;
    record.setWord(0, tw::NotifyIconData::kSize);
    record.setWord(4, static_cast<uint32_t>(platform.FormHwnd()));
    record.setWord(8, 9);
    record.setWord(12, 7);
    record.setWord(16, 512);
    record.setWord(20, static_cast<uint32_t>(platform.LoadFormIcon(101)));
    NOTIFYICONDATAA data = toNotifyIconData(record);
    auto iconThere = [&] { return ::Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE; };

    // The shell refuses the add (it holds an icon of this window and id already)...
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_ADD, &data));
    EXPECT_EQ(platform.Shell_NotifyIconA(tw::kNIM_ADD, record), 0);
    // ...and then could take it, but has none: the clock's icon comes without a further call.
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &data));
    ASSERT_FALSE(iconThere());
    EXPECT_TRUE(pumpUntil(iconThere, std::chrono::milliseconds(5000))) << "the refused icon was never offered again";
    // Once it is there, nothing more is offered.
    EXPECT_FALSE(::KillTimer(hwnd, Win32Platform::kTrayRetryTimerId));

    // The clock removing the icon ends the retries of an add that was refused.
    ::Shell_NotifyIconA(NIM_DELETE, &data);
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_ADD, &data));
    EXPECT_EQ(platform.Shell_NotifyIconA(tw::kNIM_ADD, record), 0);
    EXPECT_NE(platform.Shell_NotifyIconA(tw::kNIM_DELETE, record), 0);
    EXPECT_FALSE(::KillTimer(hwnd, Win32Platform::kTrayRetryTimerId));
    EXPECT_FALSE(iconThere());
}

TEST_F(PlatformFixture, BitmapResourcesAreTheCommittedArtwork) {
    // The resource script's bitmaps, in their bare BITMAPINFOHEADER form, decode to the same
    // pixels as the committed files.
    for (int id = 101; id <= 107; ++id) {
        SCOPED_TRACE(id);
        const tw::Surface fromResource = platform.LoadResPicture(id);
        const tw::Surface fromFile = tw::loadBitmapResource(id);
        ASSERT_GT(fromFile.width, 0);
        EXPECT_EQ(fromResource.name, "bitmap" + std::to_string(id));
        EXPECT_EQ(fromResource.width, fromFile.width);
        EXPECT_EQ(fromResource.height, fromFile.height);
        EXPECT_TRUE(fromResource.pixels == fromFile.pixels);
    }
    EXPECT_EQ(platform.LoadResPicture(108).width, 0);
}

TEST_F(PlatformFixture, IconResourceBecomesTheWindowsIcon) {
    const tw::HICON icon = platform.LoadFormIcon(101);
    ASSERT_NE(icon, 0);
    EXPECT_EQ(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(toHandle<HICON>(icon)));
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(toHandle<HICON>(icon), &info));
    BITMAP mask{};
    ::GetObjectW(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, ::GetSystemMetrics(SM_CXICON));
    if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
}

// Dismisses every box titled `title` that shows while it lives, as the user's OK, and counts them.
class BoxDismisser {
public:
    explicit BoxDismisser(const wchar_t* title) : title_(title), thread_([this] { run(); }) {}
    ~BoxDismisser() {
        stop_ = true;
        thread_.join();
    }
    BoxDismisser(const BoxDismisser&) = delete;
    BoxDismisser& operator=(const BoxDismisser&) = delete;
    int seen() const { return seen_; }

private:
    void run() {
        HWND last = nullptr;
        while (!stop_) {
            const HWND box = ::FindWindowW(L"#32770", title_);
            if (box != nullptr && box != last && ::IsWindowVisible(box)) {
                last = box;
                ++seen_;
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
            ::Sleep(10);
        }
    }
    const wchar_t* title_;
    std::atomic<bool> stop_{false};
    std::atomic<int> seen_{0};
    std::thread thread_;
};

std::string clipboardText() {
    if (!::OpenClipboard(nullptr)) return "(cannot open)";
    const HANDLE data = ::GetClipboardData(CF_TEXT);
    std::string text = "(none)";
    if (data != nullptr) {
        text = static_cast<const char*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

TEST_F(PlatformFixture, TimeStampWaitsBrieflyForAHeldClipboardElseSaysSoOnceAndLeavesIt) {
    const auto timeStamp = [&](const std::string& text) {
        platform.ClipboardClear();
        platform.ClipboardSetText(text, 1);
        ::PostMessageW(hwnd, WM_NULL, 0, 0);  // the command is over once a message comes
        platform.DoEvents();
    };
    {
        ClipboardHolder other;
        ASSERT_TRUE(other.opened());
        other.letGo(150);
        const BoxDismisser boxes(L"tarnwell: Time Stamp");
        timeStamp("stamp one");
        EXPECT_EQ(boxes.seen(), 0) << "held for a moment: nothing to say";
    }
    EXPECT_EQ(clipboardText(), "stamp one");
    {
        const ClipboardHolder other;
        ASSERT_TRUE(other.opened());
        const BoxDismisser boxes(L"tarnwell: Time Stamp");
        timeStamp("stamp two");
        EXPECT_EQ(boxes.seen(), 1) << "held all the time: said once, not for the clear and again for the text";
    }
    EXPECT_EQ(clipboardText(), "stamp one") << "the clipboard as it was";
    const BoxDismisser boxes(L"tarnwell: Time Stamp");
    timeStamp("stamp three");  // free again: the next command tries anew
    EXPECT_EQ(clipboardText(), "stamp three");
    EXPECT_EQ(boxes.seen(), 0);
}

TEST_F(PlatformFixture, TheUsersWindowHasTheForegroundAgainAfterABoxOrTheDialog) {
    const HWND other = ::CreateWindowExW(0, L"EDIT", L"the user's window", WS_OVERLAPPEDWINDOW, 300, 300, 200, 100,
                                         nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::ShowWindow(other, SW_SHOW);
    ::SetForegroundWindow(other);
    ASSERT_TRUE(pumpUntil([&] { return ::GetForegroundWindow() == other; }, std::chrono::seconds(5)));
    platform.SetWindowPos(platform.FormHwnd(), tw::kHWND_TOPMOST, 0, 0, 0, 0, 0x43);
    const auto keepsForeground = [&] {
        // Given back, and kept: no late activation takes it to the clock.
        if (!pumpUntil([&] { return ::GetForegroundWindow() == other; }, std::chrono::seconds(3))) return false;
        pumpUntil([] { return false; }, std::chrono::milliseconds(300));
        return ::GetForegroundWindow() == other;
    };
    {
        const BoxDismisser boxes(L"quenby dravo Timer");
        platform.MsgBox("Get on 10 sec", tw::kMB_SYSTEMMODAL | tw::kMB_SETFOREGROUND, "quenby dravo Timer");
        EXPECT_EQ(boxes.seen(), 1);
    }
    EXPECT_TRUE(keepsForeground()) << "after the alarm box";
    tw::AlarmFields fields;
    platform.DialogLoad(fields);
    platform.DialogShow();
    ASSERT_TRUE(pumpUntil([&] { return ::GetForegroundWindow() != other; }, std::chrono::seconds(3)));
    platform.DialogHide();
    EXPECT_TRUE(keepsForeground()) << "after the alarm dialog";
    ::DestroyWindow(other);
}

TEST_F(PlatformFixture, ClipboardTakesTheTextAsCfText) {
    platform.ClipboardClear();
    platform.ClipboardSetText("12/20/2026 10:10", 1);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    const HANDLE data = ::GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    const std::string text(static_cast<const char*>(::GlobalLock(data)));
    ::GlobalUnlock(data);
    ::CloseClipboard();
    EXPECT_EQ(text, "12/20/2026 10:10");

    platform.ClipboardClear();  // alone: the clipboard closes when the command is over
    ::PostMessageW(hwnd, WM_NULL, 0, 0);
    platform.DoEvents();
    ASSERT_TRUE(::OpenClipboard(nullptr));
    EXPECT_EQ(::CountClipboardFormats(), 0);
    ::CloseClipboard();
}

TEST_F(PlatformFixture, AppPathIsTheFolderOfTheProgram) {
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::string path = narrow(exe);
    const std::string folder = platform.AppPath();
    EXPECT_EQ(platform.PathSeparator(), '\\');
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    EXPECT_EQ(path.substr(0, folder.size() + 1), folder + "\\");
    EXPECT_EQ(path.find('\\', folder.size() + 1), std::string::npos);  // the file name follows
}

TEST_F(PlatformFixture, ShortDateHoldsTheDate) {
    tw::SYSTEMTIME t;
    t.wYear = 2026, t.wMonth = 11, t.wDay = 23, t.wDayOfWeek = 1;
    const std::string date = platform.FormatShortDate(t);
    EXPECT_NE(date.find("23"), std::string::npos) << date;
    EXPECT_NE(date.find("11"), std::string::npos) << date;
    EXPECT_TRUE(date.find("2026") != std::string::npos || date.find("26") != std::string::npos) << date;
    EXPECT_EQ(date.find(':'), std::string::npos) << date;  // no time in it
}

TEST_F(PlatformFixture, LocalTimeAndNowGiveTheFieldsOfWindows) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        ::SYSTEMTIME before{}, after{};
        ::GetLocalTime(&before);
        tw::SYSTEMTIME a;
        platform.GetLocalTime(a);
        const tw::SYSTEMTIME b = platform.Now();
        ::GetLocalTime(&after);
        if (before.wMinute != after.wMinute) continue;  // a minute passed meanwhile: again
        for (const tw::SYSTEMTIME& t : {a, b}) {
            EXPECT_EQ(t.wYear, before.wYear);
            EXPECT_EQ(t.wMonth, before.wMonth);
            EXPECT_EQ(t.wDayOfWeek, before.wDayOfWeek);
            EXPECT_EQ(t.wDay, before.wDay);
            EXPECT_EQ(t.wHour, before.wHour);
            EXPECT_EQ(t.wMinute, before.wMinute);
        }
        return;
    }
    FAIL() << "the minute kept changing";
}

TEST_F(PlatformFixture, ToAnsiKeepsTheTerminatingNul) {
    const std::string tip = platform.ToAnsi(std::string("VELDRIN") + '\0');
    EXPECT_EQ(tip, std::string("VELDRIN\0", 8));
}

TEST(Text, FolderOfAPath) {
    EXPECT_EQ(folderOf("C:\\clock\\tarnwell.exe"), "C:\\clock");
    EXPECT_EQ(folderOf("C:\\tarnwell.exe"), "C:\\");  // a root keeps its backslash
    EXPECT_EQ(folderOf("Z:\\work\\a b\\tarnwell.exe"), "Z:\\work\\a b");
    EXPECT_EQ(folderOf("\\\\server\\share\\tarnwell.exe"), "\\\\server\\share");
    EXPECT_EQ(folderOf("tarnwell.exe"), "");
}

TEST(Text, ConversionsRoundTrip) {
    const std::string sunday = "\xE6\x97\xA5\xE6\x9B\x9C";  // two CJK characters in UTF-8
    EXPECT_EQ(widen(sunday), std::wstring(L"\u65E5\u66DC"));
    EXPECT_EQ(narrow(widen(sunday)), sunday);
    EXPECT_EQ(utf8ToAnsi(""), "");
    if (::GetACP() == 1252) {
        EXPECT_EQ(utf8ToAnsi("caf\xC3\xA9"), "caf\xE9");
        EXPECT_EQ(ansiToUtf8("caf\xE9"), "caf\xC3\xA9");
    }
    EXPECT_EQ(ansiToUtf8(utf8ToAnsi("tarnwell.ini")), "tarnwell.ini");
}

}  // namespace
}  // namespace tw_win32::test
