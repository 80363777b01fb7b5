// The Windows backend: the twelve calls are the real ones, and the form runtime is a borderless
// tool window for Form1 with its timers, pop-up menu, message boxes, clipboard and the alarm
// dialog. Native events become calls of the core's FormEvents; the backend decides nothing.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/ticks.h"
#include "platform/win32/alarmdialog.h"
#include "platform/win32/handles.h"
#include "platform/win32/pace.h"
#include "platform/win32/tray.h"

namespace tw_win32 {

// win32/dpi.cpp: a window's dots per inch (the system's where Windows has no per-window DPI),
// and the small icon's size at a DPI.
UINT windowDpi(HWND hwnd);
int smallIconSize(UINT dpi);

class Win32Platform final : public tw::Platform, private tw::TickDelivery::Host {
public:
    explicit Win32Platform(HINSTANCE instance);
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    // Creates Form1's window, hidden. False, with the reason in error(), when Windows refuses.
    bool create();
    const std::string& error() const { return error_; }
    // The message loop, until the window is gone; the exit code.
    int run();

    // ---- Platform ----
    void attach(tw::FormEvents* events) override { events_ = events; }
    void GetLocalTime(tw::SYSTEMTIME& st) override;
    int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) override;
    std::string GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                                         const char* path) override;
    int32_t WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                       const char* path) override;
    int32_t GetCursorPos(tw::POINT& pt) override;
    int16_t GetAsyncKeyState(int32_t vk) override;
    int32_t SetWindowPos(tw::HWND hwnd, tw::HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         uint32_t flags) override;
    tw::HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    int32_t SetWindowRgn(tw::HWND hwnd, tw::HRGN region, int32_t redraw) override;
    int32_t ReleaseCapture() override;
    int32_t SendMessageA(tw::HWND hwnd, uint32_t msg, int32_t wParam, const int32_t* lParam) override;
    int32_t BitBlt(tw::Surface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const tw::Surface& src, int32_t sx,
                   int32_t sy, uint32_t rop) override;
    int32_t Shell_NotifyIconA(uint32_t message, const tw::NotifyIconData& nid) override;

    tw::HICON LoadFormIcon(int id) override;
    tw::HWND FormHwnd() override { return fromHandle(hwnd_); }
    double FormScale() override;  // win32/dpi.cpp
    double TwipsPerPixelX() override { return twipsPerPixelX_; }
    double TwipsPerPixelY() override { return twipsPerPixelY_; }
    void SetFormLeft(double twips) override;
    void SetFormTop(double twips) override;
    void SetFormWidth(double twips) override;
    void SetFormHeight(double twips) override;
    double FormLeft() override;
    double FormTop() override;
    void SetFormVisible(bool visible) override;
    bool FormVisible() override;
    void SetTimerInterval(tw::TimerId id, int32_t ms) override;
    void SetTimerEnabled(tw::TimerId id, bool enabled) override;
    // The boundary wake of an idle clock: the next second, or the next minute.
    void SetSecondsShown(bool shown) override;
    void UnloadForm() override;
    [[noreturn]] void End() override;
    std::string AppPath() override;
    char PathSeparator() override { return '\\'; }
    std::string ToAnsi(const std::string& text) override;
    std::string UserSettingsFolder() override;
    bool FileExists(const std::string& path) override;
    bool FileWritable(const std::string& path) override;
    bool FolderWritable(const std::string& folder) override;
    bool CreateFolders(const std::string& folder) override;
    bool CopyNewFile(const std::string& from, const std::string& to) override;
    void DoEvents() override;
    tw::Surface LoadResPicture(int id) override;
    void RefreshPicture1(const tw::Surface& image) override;
    std::string PopupMenu(const tw::MenuItem& menu, int flags) override;
    int32_t MsgBox(const std::string& text, int32_t style, const std::string& title) override;
    tw::SYSTEMTIME Now() override;
    std::string FormatShortDate(const tw::SYSTEMTIME& t) override;
    void ClipboardClear() override;
    void ClipboardSetText(const std::string& text, int format) override;
    std::vector<tw::Monitor> Monitors() override;               // win32/place.cpp
    bool ClaimSettingsFile(const std::string& path) override;   // win32/place.cpp
    void SignalRunningClock(const std::string& path) override;  // win32/place.cpp
    void DialogLoad(tw::AlarmFields& fields) override;
    void DialogShow() override;
    void DialogHide() override;
    void DialogFieldsChanged() override;
    void DialogUnload() override;

    // The timer that offers a tray icon the shell refused again, while it refuses.
    static constexpr UINT_PTR kTrayRetryTimerId = 3;
    // For tests: the pointer and key queries the ticks made of Windows (not answered from the
    // last sample).
    size_t pointerQueries() const { return pointerQueries_; }
    // For tests: the icon the tray record holds (null without one).
    HICON trayIcon() const { return trayIcon_ ? trayIcon_->hIcon : nullptr; }
    // For tests: the looks into the message queue that yields made.
    size_t queueLooks() const { return queueLooks_; }

private:
    struct Timer {
        int32_t interval = 0;  // ms; 0: no ticks even while enabled
        bool enabled = false;
    };

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK cbtHook(int code, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    // The named handlers of the clock window's messages.
    void onPaint();
    // Picture1 at the client area's corner; the size it covers.
    SIZE paintPicture(HDC dc) const;
    void onTimer(WPARAM id);
    void onFaceMouseDown(int16_t button, WPARAM keys, LPARAM at);
    void onMouseMove(LPARAM lParam);
    void onMouseLeave();
    void onRawInput(HRAWINPUT report);
    // The pointer's sample is known to hold: the tick may reuse it.
    bool sampleHolds();
    void stopRawInput();
    // The keyboard's raw input, for Ctrl, asked for or not.
    void hearKeys(bool hear);
    void onClosedBySystem();
    void onTaskbarCreated();
    // Offers the kept tray record to the shell again, until the icon is there.
    void retryTrayIcon();
    // win32/place.cpp: the real place after a show or a move that was not the drag's, and
    // the changes of displays, work areas and dots per inch.
    void onWindowPosChanged(const WINDOWPOS& pos);
    void onScreensChanged();
    // win32/dpi.cpp: the window's DPI taken (twips follow it); WM_DPICHANGED; the tray's icon for
    // the window's, at the small icon size of the taskbar's DPI, and again at a new one.
    void takeDpi(UINT dpi);
    void onDpiChanged(WPARAM wParam, LPARAM lParam);
    HICON trayIconFor(HICON icon);
    HICON loadIcon(int size) const;  // the form's icon resource at size x size
    void refitTrayIcon();

    // A box of the clock's own with an OK button; afterwards the foreground is given back.
    void tell(const std::wstring& text, const std::wstring& title);
    // The window that had the foreground before a box or the dialog gets it back, unless the
    // user went to another program meanwhile.
    void giveForegroundBack(HWND before);
    // SetForegroundWindow(to), the clock kept above `to` on the display (restack, now and a
    // moment later).
    void handForeground(HWND to);
    void restack() const;
    // The clipboard for a command, opened once; false, the user told once, while another
    // program holds it.
    bool openClipboard();
    void dispatch(MSG& msg);
    // Handles every message pending now; DoEvents does, unless it knows that none is.
    void pumpPending();
    void settleInput();
    void restartTimer(tw::TimerId id);
    // A menu, box or drag runs Timer1 at its own rate while it lasts.
    struct Modal {
        explicit Modal(tw::TickDelivery& d) : d_(d) { d_.beginModal(); }
        ~Modal() { d_.endModal(); }
        Modal(const Modal&) = delete;
        Modal& operator=(const Modal&) = delete;
        tw::TickDelivery& d_;
    };

    // ---- TickDelivery::Host: Timer1 on this window's timers ----
    void tick() override;
    void setTimer1(int32_t ms) override;
    void setBoundary(int32_t ms) override;
    tw::POINT tickPointer() override { return tickPointer_; }
    // Shown: its own pointer messages; hidden: the mouse's raw motion.
    bool hearsPointer() override;
    int32_t pollMs() override;
    tw::SYSTEMTIME now() override { return Now(); }
    std::optional<tw::TickWatch> watch() override;
    bool secondsShown() override { return secondsShown_; }
    Timer& timer(tw::TimerId id) { return timers_[id == tw::TimerId::Timer1 ? 0 : 1]; }
    RECT windowRect() const;

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    tw::FormEvents* events_ = nullptr;
    bool secondsShown_ = false;
    std::string error_;
    double twipsPerPixelX_ = 15;
    double twipsPerPixelY_ = 15;
    UINT dpi_ = 96;  // the clock window's dots per inch
    std::array<Timer, 2> timers_{};
    tw::TickDelivery ticks_{*this};  // when Timer1 ticks
    tw::POINT tickPointer_;          // the pointer as GetCursorPos last found it
    int16_t ctrlState_ = 0;          // ... and Ctrl, as GetAsyncKeyState
    DWORD sampledAt_ = 0;            // when (GetTickCount)
    bool sampleHeld_ = false;        // no pointer news since: the sample may hold
    bool reusedSample_ = false;      // the running tick was answered from the sample
    bool sampledOutside_ = false;    // ... or its own sample found the pointer outside the zone
    size_t pointerQueries_ = 0;
    uint64_t handled_ = 0;                // messages the clock window has handled
    std::optional<uint64_t> quietUntil_;  // in a timer message's handler: handled_ at its start
    size_t queueLooks_ = 0;
    PollPace pace_;                 // how often the poll runs
    bool rawInput_ = false;         // the mouse's raw motion is asked for (hidden)
    bool rawKeys_ = false;          // the keyboard's raw input is asked for (hidden under the pointer)
    CtrlKeys ctrlKeys_;             // Ctrl as the keyboard's raw input reported it
    bool motionHeard_ = false;      // the mouse's raw motion since the last pointer sample
    bool motionUnheard_ = false;    // a sample found the pointer moved with no raw motion heard
    bool pointerSoon_ = false;      // a tick is due soon after raw motion
    int32_t boundaryPeriodMs_ = 0;  // the boundary timer runs on at this period (0: a single wake)
    bool trackingLeave_ = false;    // a WM_MOUSELEAVE is asked for
    Icon icon_;
    Icon smallIcon_;  // the same icon at the small size: the window's small icon and the tray's
    int smallIconSize_ = 0;
    int iconId_ = 0;
    Brush background_;                         // the picture boxes' background colour
    const tw::Surface* picture_ = nullptr;     // what Picture1 shows, owned by the core
    std::optional<NOTIFYICONDATAA> trayIcon_;  // the record last added, while not deleted
    UINT taskbarCreated_ = 0;                  // the message a restarted taskbar broadcasts
    AlarmDialogView dialog_;
    bool toldSaveFailed_ = false;         // the user was told that a save failed
    std::optional<Clipboard> clipboard_;  // opened by the command that runs now
    bool clipboardRefused_ = false;       // ... or refused to it, and the user told
    HWND beforeDialog_ = nullptr;         // the foreground window when the dialog was shown
    Hook activationGuard_;                // refuses the clock window the activation ...
    int activatable_ = 0;                 // ... except while its menu or its drag runs

    bool dragging_ = false;                 // inside the caption drag's move loop
    std::optional<::POINT> reportedPlace_;  // the real place last reported to the core
    KernelObject claim_;                    // the named mutex of the settings file
    UINT showMessage_ = 0;                  // a later start's "show yourself", once claimed
};

}  // namespace tw_win32
