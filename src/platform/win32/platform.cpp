// The Windows backend: the clock window, its messages, and the form runtime's services.
#include "platform/win32/platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/bmp.h"
#include "platform/convert.h"
#include "platform/win32/files.h"
#include "platform/win32/menu.h"
#include "platform/win32/text.h"
#include "resources/gen/geometry.h"

namespace tw_win32 {

namespace {

constexpr wchar_t kClassName[] = L"tarnwell.Form1";
constexpr wchar_t kTitle[] = L"tarnwell";
// Timer1's own timer runs while it polls (and at its own rate in menus, boxes, the drag and
// while the dialog is open); the boundary timer is a single wake at the next second or minute.
// Every timer of the window has an id of its own: kTrayRetryTimerId (platform.h) is 3.
// kPointerSoonId: the tick a little after raw pointer motion, which comes in bursts.
constexpr UINT_PTR kTimer1Id = 1, kTimer2Id = 2, kBoundaryId = 4, kPointerSoonId = 5, kRestackId = 6;
static_assert(kBoundaryId != Win32Platform::kTrayRetryTimerId && kPointerSoonId != Win32Platform::kTrayRetryTimerId &&
              kRestackId != Win32Platform::kTrayRetryTimerId);

// The tick's pointer sample, while the pointer is known to be outside the zone, is reused for
// this long at most: the zone's corners beside the disc are no part of the window, so the
// pointer may come into them unheard.
constexpr DWORD kSampleMaxAgeMs = 10000;
// A shell that is not ready yet (at logon) or busy refuses the icon: it is offered again this
// often until it is there.
constexpr UINT kTrayRetryMs = 1000;

// Another program may hold the clipboard for a moment (a clipboard manager, a remote desktop):
// twenty tries over about half a second, then the user is told, and the clipboard is left as
// it was.
constexpr int kClipboardAttempts = 20;
constexpr DWORD kClipboardPauseMs = 25;

// A boundary's wake that comes this much after the boundary keeps the timer's period; a later
// one (the clock set, the timer's drift) is armed anew.
constexpr int32_t kBoundarySlackMs = 30;

// Giving the foreground back to another program's window: how long its thread is waited for,
// and the pause in which it takes the message posted to it.
constexpr UINT kHandOverWaitMs = 200;
constexpr DWORD kHandOverPauseMs = 20;
// After a hand-over, the clock is put on top of the display's stack again once the other
// program's thread has been activated, and once more this long after, when that thread's own
// steps of taking the keyboard (which raise its window under Wine) have surely ended.
constexpr UINT kRestackAgainMs = 100;

// Before a pop-up menu: input is taken as settled after this long without a message.
constexpr DWORD kSettleQuietMs = 30, kSettleMaxMs = 300;

tw::SYSTEMTIME fromWindows(const ::SYSTEMTIME& s) {
    tw::SYSTEMTIME t;
    t.wYear = s.wYear, t.wMonth = s.wMonth, t.wDayOfWeek = s.wDayOfWeek, t.wDay = s.wDay;
    t.wHour = s.wHour, t.wMinute = s.wMinute, t.wSecond = s.wSecond, t.wMilliseconds = s.wMilliseconds;
    return t;
}

::SYSTEMTIME toWindows(const tw::SYSTEMTIME& t) {
    ::SYSTEMTIME s{};
    s.wYear = t.wYear, s.wMonth = t.wMonth, s.wDayOfWeek = t.wDayOfWeek, s.wDay = t.wDay;
    s.wHour = t.wHour, s.wMinute = t.wMinute, s.wSecond = t.wSecond, s.wMilliseconds = t.wMilliseconds;
    return s;
}

int32_t pixels(double twips, double twipsPerPixel) { return tw::twipsToPixels(twips, twipsPerPixel); }

COLORREF colorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The text of the last error, for messages that name what failed.
std::string lastErrorText() {
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = text != nullptr ? narrow(text) : "error " + std::to_string(code);
    if (text != nullptr) ::LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool ownWindow(HWND w) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(w, &process);
    return process == ::GetCurrentProcessId();
}

}  // namespace

void Win32Platform::giveForegroundBack(HWND before) {
    // Only while the foreground is this program's, or nobody's: a window the user went to
    // meanwhile keeps it. The clock window itself is never given it.
    if (before == nullptr || before == hwnd_ || ::IsWindow(before) == FALSE) return;
    const HWND now = ::GetForegroundWindow();
    if (now != nullptr && (now == before || !ownWindow(now))) return;
    if (!ownWindow(before)) {
        // The other program's thread takes a message of now before it is activated: a system
        // that dates the keyboard's hand-over by the last message the thread took (Wine does,
        // without a window manager) then finds the hand-over newer than the box's.
        ::PostMessageW(before, WM_NULL, 0, 0);
        ::SendMessageTimeoutW(before, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kHandOverWaitMs, nullptr);
        ::Sleep(kHandOverPauseMs);
    }
    handForeground(before);
}

void Win32Platform::handForeground(HWND to) {
    ::SetForegroundWindow(to);
    // As it takes the keyboard, another program raises its window to the top of the display's
    // stack under Wine without a window manager, over the always-on-top clock, which keeps its
    // first place in the system's order. So once that program's thread has been activated, and
    // once more a moment later, the clock is put on top again. Where the system keeps the order
    // itself this changes nothing.
    if (hwnd_ == nullptr || ownWindow(to) || ::IsWindowVisible(hwnd_) == FALSE) return;
    const DWORD thread = ::GetWindowThreadProcessId(to, nullptr);
    const ULONGLONG until = ::GetTickCount64() + kHandOverWaitMs;
    for (;;) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (::GetGUIThreadInfo(thread, &info) == FALSE || info.hwndActive == to || ::GetTickCount64() >= until) break;
        ::Sleep(2);
    }
    restack();
    ::SetTimer(hwnd_, kRestackId, kRestackAgainMs, nullptr);
}

void Win32Platform::restack() const {
    // Asked to be first among the topmost windows where it is first already, the system changes
    // nothing, not even on the display: so the clock leaves them and comes back at their top.
    if (hwnd_ == nullptr || ::IsWindowVisible(hwnd_) == FALSE) return;
    constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ::SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, kOrderOnly);
    ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, kOrderOnly);
}

void Win32Platform::tell(const std::wstring& text, const std::wstring& title) {
    // A box of its own, above every window, that neither hides with the clock nor disables it.
    const HWND before = ::GetForegroundWindow();
    const Modal modal(ticks_);
    ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
    giveForegroundBack(before);
}

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance) {
    takeDpi(windowDpi(nullptr));  // the system's, until the window is there
    background_.reset(::CreateSolidBrush(colorRef(tw::kBoxBackground)));
}

Win32Platform::~Win32Platform() {
    dialog_.destroy();
    if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

bool Win32Platform::create() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32Platform::windowProc;
    wc.hInstance = instance_;
    wc.style = CS_OWNDC;  // the face is painted every second: one DC kept for it
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (::RegisterClassExW(&wc) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error_ = "win32 backend: cannot register the clock window's class: " + lastErrorText();
        return false;
    }
    // Borderless, and a tool window so that the clock has no taskbar button; never activated,
    // so that the keyboard stays with the user's window. The design place and size (105, 105,
    // 645 x 690 twips) hold until startup replaces them.
    const int x = pixels(105, twipsPerPixelX_), y = pixels(105, twipsPerPixelY_);
    const int w = pixels(645, twipsPerPixelX_), h = pixels(690, twipsPerPixelY_);
    if (::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, kTitle, WS_POPUP, x, y, w, h, nullptr,
                          nullptr, instance_, this) == nullptr) {
        error_ = "win32 backend: cannot create the clock window: " + lastErrorText();
        return false;
    }
    takeDpi(windowDpi(hwnd_));  // the monitor's the window was made on
    activationGuard_.reset(::SetWindowsHookExW(WH_CBT, &Win32Platform::cbtHook, nullptr, ::GetCurrentThreadId()));
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    // A clock running elevated gets the restarted taskbar's broadcast too: the message filter
    // lets it through from the lower integrity level of the shell.
    if (taskbarCreated_ != 0) ::ChangeWindowMessageFilterEx(hwnd_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
    return true;
}

int Win32Platform::run() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) dispatch(msg);
    return 0;
}

void Win32Platform::dispatch(MSG& msg) {
    // A clipboard that a command opened is closed once the command is over.
    clipboard_.reset();
    clipboardRefused_ = false;
    if (dialog_.handleDialogMessage(msg)) return;
    ::TranslateMessage(&msg);
    // The queue hands out a timer message only when nothing else waits (sent, posted and input
    // messages and paints come first): while its handler has handled nothing else, a yield has
    // nothing to do, and it asks the queue nothing (under Wine every look is a round trip).
    struct QuietTimer {
        std::optional<uint64_t>& quiet;
        ~QuietTimer() { quiet.reset(); }
    } quiet{quietUntil_};
    if (msg.message == WM_TIMER) quietUntil_ = handled_ + 1;  // the timer's own handling
    ::DispatchMessageW(&msg);
}

// ---- the clock window's messages ----

LRESULT CALLBACK Win32Platform::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<Win32Platform*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<Win32Platform*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->handle(msg, wParam, lParam);
}

LRESULT CALLBACK Win32Platform::cbtHook(int code, WPARAM wParam, LPARAM lParam) {
    // The clock window is refused the activation, except for its menu and its drag: after a box
    // or the dialog, or a click, Windows would hand it the keyboard (Wine does), and the next
    // keys, Alt+F4 among them, would be the clock's.
    if (code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        if (::GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Win32Platform::windowProc)) {
            const auto* self = reinterpret_cast<const Win32Platform*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self != nullptr && self->activatable_ == 0) return 1;
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT Win32Platform::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = hwnd_;
    ++handled_;
    if (taskbarCreated_ != 0 && msg == taskbarCreated_) {
        onTaskbarCreated();
        return 0;
    }
    if (showMessage_ != 0 && msg == showMessage_) {
        if (events_ != nullptr) events_->Form_ShowAsked();
        return 0;
    }
    switch (msg) {
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
        case WM_PAINT: onPaint(); return 0;
        case WM_TIMER: onTimer(wParam); return 0;
        case WM_LBUTTONDOWN: onFaceMouseDown(1, wParam, lParam); return 0;
        case WM_RBUTTONDOWN: onFaceMouseDown(2, wParam, lParam); return 0;
        case WM_MBUTTONDOWN: onFaceMouseDown(4, wParam, lParam); return 0;
        case WM_MOUSEMOVE: onMouseMove(lParam); return 0;
        case WM_MOUSELEAVE: onMouseLeave(); return 0;
        case WM_INPUT:
            onRawInput(reinterpret_cast<HRAWINPUT>(lParam));
            break;  // DefWindowProc cleans up after it
        // A click on the face leaves the focus where it is.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_WINDOWPOSCHANGED: onWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam)); break;
        // The clock set, the machine back from sleep, the screens changed: the time and the place
        // of the next boundary may have moved; a change of screens may have left the clock off them.
        case WM_TIMECHANGE: ticks_.clockChanged(); return 0;
        case WM_DISPLAYCHANGE:
            sampleHeld_ = false;
            ticks_.clockChanged();
            onScreensChanged();
            break;
        case WM_DPICHANGED: onDpiChanged(wParam, lParam); return 0;
        case WM_SETTINGCHANGE:
            if (wParam == SPI_SETWORKAREA) {
                onScreensChanged();
                refitTrayIcon();  // the taskbar may stand at a new DPI
            }
            break;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) ticks_.clockChanged();
            break;
        case WM_CLOSE: onClosedBySystem(); return 0;
        case WM_ENDSESSION:
            if (wParam != FALSE) onClosedBySystem();
            return 0;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            ::PostQuitMessage(0);
            break;
        default: break;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Win32Platform::onPaint() {
    const Painting paint(hwnd_);
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    const SIZE shown = paintPicture(paint.dc());
    // The margin right of and below Picture1 shows the boxes' background.
    const RECT right{shown.cx, 0, client.right, client.bottom};
    const RECT below{0, shown.cy, shown.cx, client.bottom};
    ::FillRect(paint.dc(), &right, background_.get());
    ::FillRect(paint.dc(), &below, background_.get());
}

SIZE Win32Platform::paintPicture(HDC dc) const {
    int shownW = 0, shownH = 0;
    if (picture_ != nullptr && picture_->width > 0 && picture_->height > 0) {
        shownW = picture_->width;
        shownH = picture_->height;
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = picture_->width;
        bmi.bmiHeader.biHeight = -picture_->height;  // top row first, as the surface holds it
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        // 0x00RRGGBB in memory is the blue, green, red, unused byte order of a 32-bit DIB.
        // The source rectangle of a top-down DIB counts from its top row.
        ::StretchDIBits(dc, 0, 0, shownW, shownH, 0, 0, shownW, shownH, picture_->pixels.data(), &bmi, DIB_RGB_COLORS,
                        SRCCOPY);
    }
    return {shownW, shownH};
}

void Win32Platform::onTimer(WPARAM id) {
    if (id == kTrayRetryTimerId) {
        retryTrayIcon();
        return;
    }
    if (id == kRestackId) {
        ::KillTimer(hwnd_, kRestackId);
        restack();
        return;
    }
    if (events_ == nullptr) return;
    if (id == kPointerSoonId) {
        ::KillTimer(hwnd_, kPointerSoonId);
        pointerSoon_ = false;
        ticks_.inputHeard();
    } else if (id == kTimer1Id) {
        ticks_.timer1Fired();
    } else if (id == kBoundaryId) {
        // At a boundary: from now on a wake every second (or minute), unless the tick asks for
        // another one or none.
        const int32_t period = secondsShown_ ? 1000 : 60000;
        if (boundaryPeriodMs_ != period) {
            ::SetTimer(hwnd_, kBoundaryId, static_cast<UINT>(period), nullptr);
            boundaryPeriodMs_ = period;
        }
        ticks_.boundaryFired();
    } else if (id == kTimer2Id) {
        events_->Timer2_Timer();
    }
}

void Win32Platform::onFaceMouseDown(int16_t button, WPARAM keys, LPARAM at) {
    const int x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
    // Only Picture1 has a mouse-down handler; the two-pixel margin beside it is Form1's.
    sampleHeld_ = false;
    const int size = picture_ != nullptr ? picture_->width : artgen::faceGeometry(FormScale()).picture;
    if (events_ == nullptr || x < 0 || y < 0 || x >= size || y >= size) return;
    int16_t shift = 0;
    if ((keys & MK_SHIFT) != 0) shift |= 1;
    if ((keys & MK_CONTROL) != 0) shift |= 2;
    if (::GetKeyState(VK_MENU) < 0) shift |= 4;
    events_->Picture1_MouseDown(button, shift, static_cast<float>(x), static_cast<float>(y));
    ticks_.changed();  // the zone follows the window's new place
}

void Win32Platform::onMouseMove(LPARAM lParam) {
    // The tray icon reports with the message WM_MOUSEMOVE (kTrayCallbackMessage), the mouse message in lParam: the
    // form's mouse-move event with that number as X. The pointer moving over the window itself
    // also comes here, with X at most 87, which the tray callback takes for no message.
    const int x = static_cast<short>(LOWORD(lParam));
    if (x < static_cast<int>(tw::kWM_MOUSEMOVE)) {
        // The pointer over the window: it may have come into the zone. Its leaving the window
        // is told as well (into the zone's corners beside the disc, or out of it).
        if (!trackingLeave_) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
            trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
        }
        sampleHeld_ = false;
        ticks_.pointerMessage();
    }
    if (events_ != nullptr) events_->Form_MouseMove(0, 0, static_cast<float>(LOWORD(lParam)), 0);
    ticks_.changed();  // the tray's left button hides or shows the window
}

void Win32Platform::onMouseLeave() {
    trackingLeave_ = false;
    sampleHeld_ = false;
    ticks_.pointerMessage();
}

void Win32Platform::onRawInput(HRAWINPUT report) {
    // A key while the clock is hidden under the pointer: news only when Ctrl went down or up.
    RAWINPUT input{};
    UINT size = sizeof input;
    const bool read = ::GetRawInputData(report, RID_INPUT, &input, &size, sizeof input.header) != static_cast<UINT>(-1);
    if (read && input.header.dwType == RIM_TYPEKEYBOARD) {
        if (!ctrlKeys_.reported(input.data.keyboard.VKey, input.data.keyboard.Flags)) return;
    } else {
        motionHeard_ = true;
    }
    // Ctrl, or the pointer moved somewhere while the clock is hidden: a tick soon sees whether
    // the clock shows or hides (once for a burst of motion).
    sampleHeld_ = false;
    if (!pointerSoon_ && hwnd_ != nullptr)
        pointerSoon_ = ::SetTimer(hwnd_, kPointerSoonId, static_cast<UINT>(tw::kTickPollMs), nullptr) != 0;
}

bool Win32Platform::hearsPointer() {
    if (FormVisible()) return true;
    // Hidden, the window hears no pointer: raw motion of the mouse, wherever it is, tells instead.
    if (!rawInput_ && hwnd_ != nullptr) {
        const RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, hwnd_};  // generic desktop, mouse
        rawInput_ = ::RegisterRawInputDevices(&mouse, 1, sizeof mouse) != FALSE;
    }
    // Under the pointer Ctrl decides whether it stays hidden: the keyboard's raw input tells of
    // Ctrl, so that a pointer resting there needs no poll. Elsewhere Ctrl changes nothing, and
    // the keys the user types wake nobody.
    const std::optional<tw::TickWatch> zone = watch();
    hearKeys(rawInput_ && zone && tw::inHideZone(*zone, tickPointer_));
    return rawInput_;
}

void Win32Platform::hearKeys(bool hear) {
    if (hear == rawKeys_ || hwnd_ == nullptr) return;
    const DWORD flags = hear ? RIDEV_INPUTSINK : RIDEV_REMOVE;
    const RAWINPUTDEVICE keyboard{0x01, 0x06, flags, hear ? hwnd_ : nullptr};  // generic desktop, keyboard
    const bool done = ::RegisterRawInputDevices(&keyboard, 1, sizeof keyboard) != FALSE;
    rawKeys_ = hear && done;
    ctrlKeys_.reset();
}

int32_t Win32Platform::pollMs() { return rawKeys_ && !motionUnheard_ ? PollPace::kNetMs : pace_.pollMs(); }

void Win32Platform::stopRawInput() {
    hearKeys(false);
    if (!rawInput_) return;
    const RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_REMOVE, nullptr};
    ::RegisterRawInputDevices(&mouse, 1, sizeof mouse);
    rawInput_ = false;
}

bool Win32Platform::sampleHolds() {
    // The pointer is known to be outside the zone: the last sample found it there, the shown
    // window has heard of no pointer since, and the sample is recent. Only a boundary's tick
    // reuses it; a poll samples anew.
    if (!sampleHeld_ || ticks_.timer1Ms() != 0 || !FormVisible()) return false;
    if (::GetTickCount() - sampledAt_ >= kSampleMaxAgeMs) return false;
    const std::optional<tw::TickWatch> zone = watch();
    return zone && !tw::inHideZone(*zone, tickPointer_);
}

void Win32Platform::onClosedBySystem() {
    if (events_ != nullptr) events_->Form_ClosedBySystem();
    else if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

void Win32Platform::onTaskbarCreated() {
    // The taskbar was restarted and has forgotten the icon: it comes back with the same record,
    // its picture at the new taskbar's DPI.
    refitTrayIcon();
    if (trayIcon_ && !::Shell_NotifyIconA(NIM_ADD, &*trayIcon_))
        ::SetTimer(hwnd_, kTrayRetryTimerId, kTrayRetryMs, nullptr);
}

void Win32Platform::retryTrayIcon() {
    // Done once the icon is there: added now, or there already (a busy shell may add it and
    // still report a time-out).
    if (!trayIcon_ || ::Shell_NotifyIconA(NIM_ADD, &*trayIcon_) || ::Shell_NotifyIconA(NIM_MODIFY, &*trayIcon_))
        ::KillTimer(hwnd_, kTrayRetryTimerId);
}

// ---- the twelve Windows calls ----

void Win32Platform::GetLocalTime(tw::SYSTEMTIME& st) {
    ::SYSTEMTIME s{};
    ::GetLocalTime(&s);
    st = fromWindows(s);
}

int32_t Win32Platform::GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) {
    return profileInt(section, key, def, path);
}

std::string Win32Platform::GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                                                    const char* path) {
    return profileString(section, key, def, path);
}

int32_t Win32Platform::WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                                  const char* path) {
    if (writeProfileString(section, key, value, path)) return 1;
    // Said once a run.
    if (!toldSaveFailed_) {
        toldSaveFailed_ = true;
        tell(L"tarnwell cannot save its settings to\n" + widen(path) + L"\n" + widen(lastErrorText()) +
                 L"\n\nThe place of the clock, the second hand and the alarms will not be kept.",
             L"tarnwell: settings not saved");
    }
    return 0;
}

int32_t Win32Platform::GetCursorPos(tw::POINT& pt) {
    // Known to be where the last sample found it, outside the zone: no query.
    reusedSample_ = sampleHolds();
    if (reusedSample_) {
        pt = tickPointer_;
        return 1;
    }
    ++pointerQueries_;
    ::POINT p{};
    const BOOL ok = ::GetCursorPos(&p);
    // Raw input that was asked for and missed a move of the pointer (Wine reports the mouse's
    // motion only over its own windows; a program, a touch or a pen moves it without a mouse)
    // is not trusted again: the poll keeps its own pace from then on.
    if (ok && rawKeys_ && !motionHeard_ && (p.x != tickPointer_.x || p.y != tickPointer_.y)) motionUnheard_ = true;
    motionHeard_ = false;
    if (ok) pt.x = p.x, pt.y = p.y;
    if (ok) tickPointer_ = pt;
    sampleHeld_ = ok != FALSE;
    sampledAt_ = ::GetTickCount();
    const std::optional<tw::TickWatch> zone = watch();
    sampledOutside_ = ok && zone && !tw::inHideZone(*zone, tickPointer_);
    return ok;
}

int16_t Win32Platform::GetAsyncKeyState(int32_t vk) {
    // With the pointer known to be outside the zone (its sample reused, or this tick's sample
    // found it there), Ctrl as it was last found: outside the zone the tick does the same
    // either way.
    if ((reusedSample_ || sampledOutside_) && vk == tw::kVK_CONTROL) return ctrlState_;
    ++pointerQueries_;
    int16_t state = ::GetAsyncKeyState(vk);
    // The keyboard's raw input reported Ctrl's press: held, also where the system's answer lags
    // behind the report (Wine answers a question within 50 ms of the last from a cache of the
    // keys up). The tick then shows the clock, and the raw input stops.
    if (vk == tw::kVK_CONTROL && rawKeys_ && ctrlKeys_.held()) state = static_cast<int16_t>(state | 0x8000);
    if (vk == tw::kVK_CONTROL) ctrlState_ = state;
    return state;
}

int32_t Win32Platform::SetWindowPos(tw::HWND hwnd, tw::HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                    uint32_t flags) {
    // The clock never takes the focus: its shows leave the active window as it is.
    if (toHwnd(hwnd) == hwnd_) {
        flags |= SWP_NOACTIVATE;
        if ((flags & SWP_SHOWWINDOW) != 0) stopRawInput();
    }
    return ::SetWindowPos(toHwnd(hwnd), toHwnd(insertAfter), x, y, cx, cy, flags);
}

tw::HRGN Win32Platform::CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return fromHandle(::CreateEllipticRgn(left, top, right, bottom));
}

int32_t Win32Platform::SetWindowRgn(tw::HWND hwnd, tw::HRGN region, int32_t redraw) {
    return ::SetWindowRgn(toHwnd(hwnd), toHandle<HRGN>(region), redraw != 0);
}

int32_t Win32Platform::ReleaseCapture() { return ::ReleaseCapture(); }

int32_t Win32Platform::SendMessageA(tw::HWND hwnd, uint32_t msg, int32_t wParam, const int32_t* lParam) {
    const Modal modal(ticks_);  // the drag's window-move loop
    // The drag's contract (platform.h): its moves are the user's, none is reported, and the
    // core reads the place when it ends.
    // The system's move loop may activate the window it moves (Wine's does): the window the
    // user was in gets the foreground back after it.
    const bool drag = toHwnd(hwnd) == hwnd_ && msg == WM_NCLBUTTONDOWN;
    const HWND before = drag ? ::GetForegroundWindow() : nullptr;
    const bool wasDragging = std::exchange(dragging_, dragging_ || drag);
    sampleHeld_ = false;
    if (drag) ++activatable_;
    const auto result =
        ::SendMessageA(toHwnd(hwnd), msg, static_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(lParam));
    if (drag) --activatable_;
    dragging_ = wasDragging;
    if (drag && hwnd_ != nullptr) {
        const RECT r = windowRect();
        reportedPlace_ = ::POINT{r.left, r.top};  // the core has its own reading of it
        if (before != nullptr && before != hwnd_ && ::GetForegroundWindow() == hwnd_) handForeground(before);
    }
    return static_cast<int32_t>(result);
}

int32_t Win32Platform::BitBlt(tw::Surface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const tw::Surface& src,
                              int32_t sx, int32_t sy, uint32_t rop) {
    // The faces are composed in memory by the one software transfer that every backend shares.
    return tw::blit(dst, x, y, w, h, src, sx, sy, rop) ? 1 : 0;
}

int32_t Win32Platform::Shell_NotifyIconA(uint32_t message, const tw::NotifyIconData& nid) {
    NOTIFYICONDATAA data = toNotifyIconData(nid);
    data.hIcon = trayIconFor(data.hIcon);
    const BOOL ok = ::Shell_NotifyIconA(message, &data);
    if (message == NIM_ADD) {
        trayIcon_ = data;  // also when no taskbar runs yet: it is added when one starts
        if (!ok) ::SetTimer(hwnd_, kTrayRetryTimerId, kTrayRetryMs, nullptr);
    }
    if (message == NIM_DELETE) {
        trayIcon_.reset();
        ::KillTimer(hwnd_, kTrayRetryTimerId);
    }
    return ok;
}

// ---- form runtime ----

tw::HICON Win32Platform::LoadFormIcon(int id) {
    icon_.reset(static_cast<HICON>(
        ::LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_DEFAULTCOLOR)));
    iconId_ = id;
    smallIcon_.reset();
    if (icon_ && hwnd_ != nullptr) {
        ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
        ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(trayIconFor(icon_.get())));
    }
    return fromHandle(icon_.get());
}

RECT Win32Platform::windowRect() const {
    RECT r{};
    if (hwnd_ != nullptr) ::GetWindowRect(hwnd_, &r);
    return r;
}

void Win32Platform::SetFormLeft(double twips) {
    const RECT r = windowRect();
    ::SetWindowPos(hwnd_, nullptr, pixels(twips, twipsPerPixelX_), r.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::SetFormTop(double twips) {
    const RECT r = windowRect();
    ::SetWindowPos(hwnd_, nullptr, r.left, pixels(twips, twipsPerPixelY_), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::SetFormWidth(double twips) {
    const RECT r = windowRect();
    ::SetWindowPos(hwnd_, nullptr, 0, 0, pixels(twips, twipsPerPixelX_), r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::SetFormHeight(double twips) {
    const RECT r = windowRect();
    ::SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, pixels(twips, twipsPerPixelY_),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

double Win32Platform::FormLeft() { return windowRect().left * twipsPerPixelX_; }
double Win32Platform::FormTop() { return windowRect().top * twipsPerPixelY_; }

void Win32Platform::SetFormVisible(bool visible) {
    // Coming back does not take the keyboard focus from the program the user is in. Owned
    // windows (the alarm dialog) stay as they are: only minimizing would hide them with it.
    // The tick hides a hidden window again at every poll while the pointer rests on it: that
    // asks nothing of the system.
    if (hwnd_ == nullptr || visible == FormVisible()) return;
    ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    sampleHeld_ = false;  // a hidden window heard nothing meanwhile
    if (visible) stopRawInput();
}

bool Win32Platform::FormVisible() { return hwnd_ != nullptr && ::IsWindowVisible(hwnd_) != FALSE; }

void Win32Platform::SetTimerInterval(tw::TimerId id, int32_t ms) {
    timer(id).interval = ms;
    restartTimer(id);
}

void Win32Platform::SetTimerEnabled(tw::TimerId id, bool enabled) {
    Timer& t = timer(id);
    if (t.enabled == enabled) return;
    t.enabled = enabled;
    restartTimer(id);
}

void Win32Platform::restartTimer(tw::TimerId id) {
    const Timer& t = timer(id);
    // Timer1 ticks when something the tick reads can have changed.
    if (id == tw::TimerId::Timer1) return ticks_.setTimer(t.interval, t.enabled);
    if (hwnd_ == nullptr) return;
    ::KillTimer(hwnd_, kTimer2Id);
    // A full new interval from now.
    if (t.enabled && t.interval > 0) ::SetTimer(hwnd_, kTimer2Id, static_cast<UINT>(t.interval), nullptr);
}

// ---- Timer1's delivery ----

void Win32Platform::tick() {
    if (events_ != nullptr) events_->Timer1_Timer();
    reusedSample_ = false;
    sampledOutside_ = false;
    pace_.sampled(tickPointer_, ctrlState_ < 0, ::GetTickCount());
}

void Win32Platform::setTimer1(int32_t ms) {
    if (hwnd_ == nullptr) return;
    ::KillTimer(hwnd_, kTimer1Id);
    // Windows delivers at its own resolution (about 64 a second for the clock's 1 ms).
    if (ms > 0) ::SetTimer(hwnd_, kTimer1Id, static_cast<UINT>(ms), nullptr);
}

void Win32Platform::setBoundary(int32_t ms) {
    if (hwnd_ == nullptr) return;
    if (ms <= 0) {
        ::KillTimer(hwnd_, kBoundaryId);
        boundaryPeriodMs_ = 0;
        return;
    }
    // Once woken at a boundary, the timer runs on at the boundary's period: a wake asked for a
    // whole period (less the moment since the boundary) from now is the one it brings anyway.
    if (boundaryPeriodMs_ > 0 && ms <= boundaryPeriodMs_ && ms >= boundaryPeriodMs_ - kBoundarySlackMs) return;
    ::SetTimer(hwnd_, kBoundaryId, static_cast<UINT>(ms), nullptr);  // replaces the one armed
    boundaryPeriodMs_ = 0;
}

void Win32Platform::SetSecondsShown(bool shown) {
    secondsShown_ = shown;
    ticks_.changed();
}

std::optional<tw::TickWatch> Win32Platform::watch() {
    return events_ != nullptr ? events_->Timer1_Watch() : std::nullopt;
}

void Win32Platform::UnloadForm() {
    stopRawInput();
    dialog_.destroy();
    if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
    picture_ = nullptr;
}

void Win32Platform::End() { ::ExitProcess(0); }

std::string Win32Platform::AppPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);  // cut short: again with room for a longer path
    }
    // The core's text is UTF-8, whatever characters the folder's name holds.
    return folderOf(narrow(path));
}

std::string Win32Platform::UserSettingsFolder() { return userSettingsFolder(); }
bool Win32Platform::FileExists(const std::string& path) { return fileExists(path); }
bool Win32Platform::FileWritable(const std::string& path) { return fileWritable(path); }
bool Win32Platform::FolderWritable(const std::string& folder) { return folderWritable(folder); }
bool Win32Platform::CreateFolders(const std::string& folder) { return createFolders(folder); }
bool Win32Platform::CopyNewFile(const std::string& from, const std::string& to) { return copyNewFile(from, to); }

std::string Win32Platform::ToAnsi(const std::string& text) { return utf8ToAnsi(text); }

void Win32Platform::DoEvents() {
    if (quietUntil_ && *quietUntil_ == handled_) return;  // in a timer's handler: nothing waits
    quietUntil_.reset();
    pumpPending();
}

void Win32Platform::pumpPending() {
    MSG msg;
    for (;;) {
        ++queueLooks_;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) break;
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the message loop to see
            return;
        }
        dispatch(msg);
    }
}

void Win32Platform::settleInput() {
    // The press that asked for the menu may still be moving the focus: the taskbar activates
    // itself on a press on its icon, and under Wine that can reach the display after the
    // menu's own activation and close the menu at once. So input and sent messages are handled
    // until none has come for a moment (ticks do not count), and only then the menu's window
    // takes the foreground.
    const DWORD start = ::GetTickCount();
    do {
        pumpPending();
    } while (::MsgWaitForMultipleObjects(0, nullptr, FALSE, kSettleQuietMs, QS_ALLINPUT & ~(QS_TIMER | QS_PAINT)) !=
                 WAIT_TIMEOUT &&
             ::GetTickCount() - start < kSettleMaxMs);
}

tw::Surface Win32Platform::LoadResPicture(int id) {
    tw::Surface picture;
    const HRSRC found = ::FindResourceW(instance_, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (found == nullptr) return picture;
    const HGLOBAL loaded = ::LoadResource(instance_, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return picture;
    picture.name = "bitmap" + std::to_string(id);
    if (!tw::decodeBmp(static_cast<const uint8_t*>(data), ::SizeofResource(instance_, found), picture))
        return tw::Surface();
    return picture;
}

void Win32Platform::RefreshPicture1(const tw::Surface& image) {
    picture_ = &image;
    // Straight onto the window, through its own DC: no invalidation and paint message each
    // second. A hidden window is painted whole when it shows again.
    if (hwnd_ == nullptr || !FormVisible()) return;
    const WindowDc dc(hwnd_);
    paintPicture(dc.get());
}

std::string Win32Platform::PopupMenu(const tw::MenuItem& menu, int flags) {
    if (hwnd_ == nullptr) return {};
    const tw_win32::PopupMenu built = buildPopupMenu(menu);
    ::POINT at{};
    ::GetCursorPos(&at);
    settleInput();
    // The menu closes on a click elsewhere, and takes keys, only while its window is in the
    // foreground; the posted message lets it close on the next click after it returns (also
    // from the tray). Then the window the user was in gets the foreground back.
    const HWND before = ::GetForegroundWindow();
    ++activatable_;
    ::SetForegroundWindow(hwnd_);
    const Modal modal(ticks_);
    const UINT id =
        static_cast<UINT>(::TrackPopupMenu(built.menu.get(), trackFlags(flags), at.x, at.y, 0, hwnd_, nullptr));
    --activatable_;
    ::PostMessageW(hwnd_, WM_NULL, 0, 0);
    if (before != nullptr && before != hwnd_ && hwnd_ != nullptr && ::GetForegroundWindow() == hwnd_)
        handForeground(before);
    return built.nameOf(id);
}

int32_t Win32Platform::MsgBox(const std::string& text, int32_t style, const std::string& title) {
    // A system-modal box has no owner: it must not hide with the clock, nor disable it.
    const HWND owner = (style & tw::kMB_SYSTEMMODAL) != 0 ? nullptr : hwnd_;
    // Once it is dismissed, the window the user was in has the keyboard again, not the clock.
    const HWND before = ::GetForegroundWindow();
    int32_t result = 0;
    {
        const Modal modal(ticks_);
        result = ::MessageBoxA(owner, utf8ToAnsi(text).c_str(), utf8ToAnsi(title).c_str(), static_cast<UINT>(style));
    }
    giveForegroundBack(before);
    return result;
}

tw::SYSTEMTIME Win32Platform::Now() {
    ::SYSTEMTIME s{};
    ::GetLocalTime(&s);
    return fromWindows(s);
}

std::string Win32Platform::FormatShortDate(const tw::SYSTEMTIME& t) {
    const ::SYSTEMTIME s = toWindows(t);
    char buf[128];
    const int n = ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &s, nullptr, buf, sizeof buf);
    return n > 0 ? ansiToUtf8(std::string(buf, static_cast<size_t>(n - 1))) : std::string();
}

bool Win32Platform::openClipboard() {
    if (clipboard_ && clipboard_->opened()) return true;
    if (clipboardRefused_) return false;  // the user has been told
    clipboard_.emplace(hwnd_, kClipboardAttempts, kClipboardPauseMs);
    if (clipboard_->opened()) return true;
    clipboard_.reset();
    clipboardRefused_ = true;
    tell(
        L"tarnwell cannot copy the time stamp: another program is holding the clipboard.\n\n"
        L"The clipboard is left as it was. Choose Time Stamp again in a moment.",
        L"tarnwell: Time Stamp");
    return false;
}

void Win32Platform::ClipboardClear() {
    // The clipboard stays open for the text that follows: the clear and the text are one change,
    // or none.
    if (openClipboard()) ::EmptyClipboard();
}

void Win32Platform::ClipboardSetText(const std::string& text, int format) {
    if (!openClipboard()) return;
    struct Closing {  // the text is the command's last step: the clipboard closes after it
        std::optional<Clipboard>& clipboard;
        ~Closing() { clipboard.reset(); }
    } closing{clipboard_};
    const std::string ansi = utf8ToAnsi(text);
    GlobalMemory memory(::GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1));
    if (!memory) return;
    void* bytes = ::GlobalLock(memory.get());
    if (bytes == nullptr) return;
    std::memcpy(bytes, ansi.c_str(), ansi.size() + 1);
    ::GlobalUnlock(memory.get());
    if (::SetClipboardData(static_cast<UINT>(format), memory.get()) != nullptr) memory.release();  // the system's now
}

void Win32Platform::DialogLoad(tw::AlarmFields& fields) {
    if (events_ != nullptr) dialog_.create(instance_, hwnd_, fields, *events_, twipsPerPixelX_, twipsPerPixelY_);
}

void Win32Platform::DialogShow() {
    const HWND before = ::GetForegroundWindow();
    if (before != dialog_.hwnd() && before != hwnd_) beforeDialog_ = before;
    dialog_.show();
    ticks_.setDialogOpen(true);
}

void Win32Platform::DialogHide() {
    dialog_.hide();
    ticks_.setDialogOpen(false);
    giveForegroundBack(std::exchange(beforeDialog_, nullptr));
}

void Win32Platform::DialogFieldsChanged() { dialog_.reload(); }

void Win32Platform::DialogUnload() {
    dialog_.destroy();
    ticks_.setDialogOpen(false);
    giveForegroundBack(std::exchange(beforeDialog_, nullptr));
}

}  // namespace tw_win32
