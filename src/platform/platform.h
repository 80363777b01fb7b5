// The seam between the clock and the operating system. The core talks to the platform only
// through `Platform`; a backend (sim, qt, win32) fills it in one place and turns native
// events into calls of `FormEvents`, the core's input API. Backends report, the core decides.
//
// Include this header before <windows.h>: the constants below carry the Windows names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace tw {

// ---- Windows records and values, in the layouts the core relies on ----

// SYSTEMTIME: eight 16-bit fields; day of week 0 = Sunday, hour 0..23.
struct SYSTEMTIME {
    uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
    uint16_t wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};

// POINT: screen pixels, 32-bit signed.
struct POINT {
    int32_t x = 0, y = 0;
};

// A rectangle of screen pixels; right and bottom lie just outside it.
struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

// One monitor: its whole area and its work area (the part that panels and taskbars leave free).
struct Monitor {
    ScreenRect area;
    ScreenRect work;
};

using HWND = int32_t;   // window handle as the core stores it (32 significant bits)
using HICON = int32_t;  // icon handle, likewise
using HRGN = int32_t;   // region handle, likewise

inline constexpr HWND kHWND_TOPMOST = -1;
inline constexpr uint32_t kSWP_NOSIZE = 0x1, kSWP_NOMOVE = 0x2, kSWP_SHOWWINDOW = 0x40;
inline constexpr uint32_t kWM_MOUSEMOVE = 0x200, kWM_NCLBUTTONDOWN = 0xA1;
inline constexpr uint32_t kWM_LBUTTONDOWN = 0x201, kWM_LBUTTONUP = 0x202, kWM_LBUTTONDBLCLK = 0x203;
inline constexpr uint32_t kWM_RBUTTONDOWN = 0x204, kWM_RBUTTONUP = 0x205;
inline constexpr uint32_t kWM_MBUTTONDOWN = 0x207;
inline constexpr int32_t kHTCAPTION = 2;
inline constexpr uint32_t kNIM_ADD = 0, kNIM_DELETE = 2;
inline constexpr int32_t kVK_CONTROL = 17;
inline constexpr int32_t kMB_SYSTEMMODAL = 0x1000, kMB_SETFOREGROUND = 0x10000;

// The 89 bytes of the tray record handed to Shell_NotifyIconA: six little-endian 32-bit
// words (cbSize, hWnd, uID, uFlags, uCallbackMessage, hIcon) and a 65-byte tip.
struct NotifyIconData {
    static constexpr size_t kSize = 89;
    std::array<uint8_t, kSize> bytes{};

    uint32_t word(size_t offset) const {
        return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
               uint32_t{bytes[offset + 3]} << 24;
    }
    void setWord(size_t offset, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    uint32_t cbSize() const { return word(0); }
    HWND hWnd() const { return static_cast<HWND>(word(4)); }
    uint32_t uID() const { return word(8); }
    uint32_t uFlags() const { return word(12); }
    uint32_t uCallbackMessage() const { return word(16); }
    HICON hIcon() const { return static_cast<HICON>(word(20)); }
    // The tip up to its first NUL (bytes 24..88).
    std::string tip() const;
};

// ---- Form runtime data ----

enum class TimerId { Timer1, Timer2 };

// One menu item: "-" as caption draws a separator; an item with sub-items only opens them.
struct MenuItem {
    std::string name;
    std::string caption;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    std::vector<MenuItem> items;

    bool separator() const { return caption == "-"; }
    bool choosable() const { return !separator() && enabled && visible && items.empty(); }
    bool operator==(const MenuItem&) const = default;
};

inline constexpr int kPopupMenuRightButton = 2;  // PopupMenu flag: either button chooses

// The number of alarm slots: one "ON" box, hour and minute each, in the dialog and the settings.
inline constexpr size_t kAlarmSlots = 4;

// The alarm dialog's twelve fields, shared by the core's model and the backend's view:
// the view writes the user's edits straight into them, the core tells it when it changed them.
struct AlarmFields {
    std::array<int16_t, kAlarmSlots> check{};       // Check1(i).Value: 0, 1 marked, 2 dimmed
    std::array<std::string, kAlarmSlots> hour{};    // Text1(i).Text
    std::array<std::string, kAlarmSlots> minute{};  // Text2(i).Text
};

// What the tick watches, for a backend that delivers ticks only when something the tick reads
// can have changed: the hide zone (left < x < right and top < y < bottom, screen pixels). Whether
// the face is drawn anew every second (else every minute) the core tells by SetSecondsShown.
struct TickWatch {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// ---- The core's input API: what backends report ----

class FormEvents {
public:
    virtual ~FormEvents() = default;
    virtual void Form_Load() = 0;     // Form1 created hidden; startup
    virtual void Timer1_Timer() = 0;  // the clock tick
    // What the tick watches as it stands now; nullopt: unknown, tick at Timer1's own rate.
    virtual std::optional<TickWatch> Timer1_Watch() const { return std::nullopt; }
    virtual void Timer2_Timer() = 0;  // the quick timer's tick
    // Mouse-down on the face; Button 1 left, 2 right, 4 middle.
    virtual void Picture1_MouseDown(int16_t button, int16_t shift, float x, float y) = 0;
    // Mouse-move of Form1: the tray callback, X being the mouse message number (kWM_LBUTTONDOWN, ...).
    virtual void Form_MouseMove(int16_t button, int16_t shift, float x, float y) = 0;
    // The window was closed by the system (window manager, session end), not by exit.
    virtual void Form_ClosedBySystem() = 0;
    // The tray icon's menu where the tray host draws it itself (a D-Bus menu) and no right
    // press reaches the window: the tree a right press on the icon opens, as it stands now
    // (the host asks before each showing); and an item chosen there, which runs what choosing
    // it in the pop-up runs.
    virtual const MenuItem& TrayMenu() = 0;
    virtual void TrayMenu_Click(const std::string& name) = 0;
    // The window's real top-left in screen pixels: once after it is first shown, and after
    // anything but the user's drag moved it (the window manager, a change of screens). Never
    // while a drag runs (see SendMessageA).
    virtual void Form_Moved(int32_t x, int32_t y) = 0;
    // The monitors, their areas or their work areas changed.
    virtual void Screens_Changed() = 0;
    // Another start of the program with the same settings file asked this clock to show itself.
    virtual void Form_ShowAsked() = 0;
    // The alarm dialog: its buttons, and its close box.
    virtual void Command1_Click() = 0;  // "OK"
    virtual void Command2_Click() = 0;  // "cancel"
    virtual void F3_CloseBox() = 0;
};

// ---- The platform ----

class Platform {
public:
    virtual ~Platform() = default;

    // The backend delivers events of the core's window to `events`; set before Form_Load.
    virtual void attach(FormEvents* events) = 0;

    // ---- The twelve Windows calls, under their own names and contracts ----

    // Fills all eight fields with the local date and time.
    virtual void GetLocalTime(SYSTEMTIME& st) = 0;
    // The key's value read as the Windows profile functions read it; the default when the
    // file, section or key is absent. Section, key and value are ANSI strings; the path is the
    // core's text (UTF-8), handed to the system so that any folder name works.
    virtual int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) = 0;
    // Sets the key to the text, creating file, section and key as needed; non-zero on success.
    // The strings as for GetPrivateProfileIntA.
    virtual int32_t WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                               const char* path) = 0;
    // The pointer's position in screen pixels; non-zero on success.
    virtual int32_t GetCursorPos(POINT& pt) = 0;
    // Negative while the key (VK_CONTROL = 17) is held down.
    virtual int16_t GetAsyncKeyState(int32_t vk) = 0;
    // With HWND_TOPMOST and 0x43: shows the window above all non-topmost windows, position and
    // size unchanged.
    virtual int32_t SetWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                 uint32_t flags) = 0;
    // A region handle for the ellipse inscribed in (left, top)-(right, bottom), window coordinates.
    virtual HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Only the region's pixels of the window are shown and take mouse input; the system owns it.
    virtual int32_t SetWindowRgn(HWND hwnd, HRGN region, int32_t redraw) = 0;
    // Any mouse capture held by the program ends.
    virtual int32_t ReleaseCapture() = 0;
    // With WM_NCLBUTTONDOWN and HTCAPTION: moves the window with the pointer while the left
    // button is held, and returns when it is released. lParam is the address of a 32-bit zero.
    // The drag's contract, on every backend: while it runs no Form_Moved comes (a window
    // manager's moves meanwhile included), so the ticks inside it test the hide zone of the
    // place before the drag; once it has returned, FormLeft and FormTop give the window's place
    // after the drag, both of one reading (a window manager's move between the two calls does
    // not split them), and that place is not reported again as a Form_Moved.
    virtual int32_t SendMessageA(HWND hwnd, uint32_t msg, int32_t wParam, const int32_t* lParam) = 0;
    // Pixel rectangle transfer between surfaces with SRCCOPY, SRCAND or SRCINVERT.
    virtual int32_t BitBlt(Surface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx,
                           int32_t sy, uint32_t rop) = 0;
    // NIM_ADD or NIM_DELETE of the icon the record names; its mouse events come back as
    // Form_MouseMove with X the mouse message number. Non-zero on success.
    virtual int32_t Shell_NotifyIconA(uint32_t message, const NotifyIconData& nid) = 0;

    // ---- Form runtime services ----

    // Loads icon resource `id` and makes it the window's icon; returns the icon's handle.
    virtual HICON LoadFormIcon(int id) = 0;
    virtual HWND FormHwnd() = 0;
    // Screen.TwipsPerPixelX / Y: 15 at 96 dots per inch.
    virtual double TwipsPerPixelX() = 0;
    virtual double TwipsPerPixelY() = 0;
    // Form1's placement in twips, one property at a time.
    virtual void SetFormLeft(double twips) = 0;
    virtual void SetFormTop(double twips) = 0;
    virtual void SetFormWidth(double twips) = 0;
    virtual void SetFormHeight(double twips) = 0;
    virtual double FormLeft() = 0;
    virtual double FormTop() = 0;
    // Form1's visible flag: showing or hiding the clock never touches other windows.
    virtual void SetFormVisible(bool visible) = 0;
    virtual bool FormVisible() = 0;
    // A timer's Interval (0: no ticks even while enabled) and Enabled; enabling starts a full
    // new interval.
    virtual void SetTimerInterval(TimerId id, int32_t ms) = 0;
    virtual void SetTimerEnabled(TimerId id, bool enabled) = 0;
    // Whether the face shows the second hand, told at startup and at every toggle. A hint for
    // backends that tick only when the shown time can have changed: Timer1's next tick is then
    // due at the next second, else at the next minute. Backends that tick on every interval
    // ignore it; the ticks themselves stay those of Timer1.
    virtual void SetSecondsShown(bool shown) = 0;
    // Destroys Form1 and its controls (the tray icon is the caller's business).
    virtual void UnloadForm() = 0;
    // Ends the program at once: no further event of any window runs. Never returns.
    [[noreturn]] virtual void End() = 0;
    // The folder that holds the executable, as text (no trailing separator unless a root).
    virtual std::string AppPath() = 0;
    // The folder separator of AppPath ("\\" on Windows, "/" elsewhere).
    virtual char PathSeparator() = 0;
    // The text converted to the system's ANSI code page.
    virtual std::string ToAnsi(const std::string& text) = 0;

    // ---- The settings file's place (paths are the core's text, UTF-8) ----
    // The user's own folder for the program's settings: "tarnwell" in the XDG configuration
    // folder on Linux, in the roaming application data folder on Windows. "" where the system
    // names none; the file then stays beside the program.
    virtual std::string UserSettingsFolder() { return {}; }
    // True when a file (not a folder) exists at the path; false where unsupported.
    virtual bool FileExists(const std::string& /*path*/) { return false; }
    // True when a settings write to the existing file can succeed; false where unsupported.
    virtual bool FileWritable(const std::string& /*path*/) { return false; }
    // True when a new file can be made in the existing folder; false where unsupported.
    virtual bool FolderWritable(const std::string& /*folder*/) { return false; }
    // Makes the folder and any missing parents; true when it is there afterwards.
    virtual bool CreateFolders(const std::string& /*folder*/) { return false; }
    // Copies the file's bytes to `to`, which does not exist yet; false, and no file at `to`,
    // when that fails.
    virtual bool CopyNewFile(const std::string& /*from*/, const std::string& /*to*/) { return false; }
    // Handles the events pending for the program, then returns.
    virtual void DoEvents() = 0;
    // Decodes bitmap resource `id` (101..107).
    virtual Surface LoadResPicture(int id) = 0;
    // Puts the image on Form1 at (0, 0) now, and on every later expose until the next call.
    virtual void RefreshPicture1(const Surface& image) = 0;
    // Opens the menu's visible items as a pop-up at the pointer (flags: kPopupMenuRightButton or
    // 0); returns the name of the chosen item, or "" when the list was dismissed.
    virtual std::string PopupMenu(const MenuItem& menu, int flags) = 0;
    // A modal message box with one OK button; returns when the user dismisses it.
    virtual int32_t MsgBox(const std::string& text, int32_t style, const std::string& title) = 0;
    // The current local date and time (the form runtime's Now).
    virtual SYSTEMTIME Now() = 0;
    // The date alone in the user's short date pattern ("Short Date").
    virtual std::string FormatShortDate(const SYSTEMTIME& t) = 0;
    // Clears the clipboard; then puts text on it in CF_TEXT (format 1).
    virtual void ClipboardClear() = 0;
    virtual void ClipboardSetText(const std::string& text, int format) = 0;

    // The monitors with their work areas; empty where the system cannot tell (then no place is
    // corrected).
    virtual std::vector<Monitor> Monitors() { return {}; }
    // True when no other running clock uses the settings file at `path` (UTF-8): from then on
    // this program holds it until it ends, however it ends. False when another clock holds it;
    // true where the system offers no way to tell.
    virtual bool ClaimSettingsFile(const std::string& /*path*/) { return true; }
    // Asks the clock that holds the settings file at `path` to run its Form_ShowAsked; returns
    // without waiting for it to happen. Nothing where unsupported.
    virtual void SignalRunningClock(const std::string& /*path*/) {}

    // The alarm dialog F3's view, bound to the core's fields from DialogLoad to DialogUnload.
    virtual void DialogLoad(AlarmFields& fields) = 0;  // created hidden
    virtual void DialogShow() = 0;                     // modeless, owned by Form1
    virtual void DialogHide() = 0;
    virtual void DialogFieldsChanged() = 0;  // the core wrote the fields
    virtual void DialogUnload() = 0;         // destroyed with its fields
};

}  // namespace tw
