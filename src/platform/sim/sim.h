// The headless, deterministic backend that tests drive. Time, the pointer, Ctrl and ticks are
// inputs; every platform call is recorded; a yield, message box, pop-up menu or drag calls
// back into the test, which may run nested events there. The settings file is a real file,
// read and written by the same INI engine as the desktop backend.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tw::sim {

// Thrown by End(): the program has ended, no later event runs.
struct ProgramEnded {};

struct MsgBoxCall {
    std::string text;
    int32_t style;
    std::string title;
};

struct BlitCall {
    std::string dst;
    int32_t x, y, w, h;
    std::string src;
    int32_t sx, sy;
    uint32_t rop;
    bool operator==(const BlitCall&) const = default;
};

class SimPlatform final : public Platform {
public:
    // `appFolder` is the program's folder; the settings file lives there. A program started on
    // the same machine as `sameMachine` shares its claims on settings files; alone, every claim
    // succeeds.
    explicit SimPlatform(std::string appFolder, SimPlatform* sameMachine = nullptr);
    ~SimPlatform() override;
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    // ---- inputs ----
    // Sets the local clock; the day of the week follows from the date.
    void setTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);
    // Moves the clock on, delivering each Timer2 tick that falls due (nested runs allowed).
    void advance(int64_t ms);
    POINT cursor;       // the pointer in screen pixels
    bool ctrl = false;  // Ctrl held down
    // Moves the window to screen pixels (x, y), as the user's drag does.
    void moveWindowTo(int32_t x, int32_t y);
    // The monitors and work areas; none known by default.
    std::vector<Monitor> monitors;

    // ---- the file system, as the settings' place rule sees it ----
    // The environment that names the user's settings folder (XDG_CONFIG_HOME, HOME). Left
    // empty there is no user folder, and the settings file stays beside the program.
    std::map<std::string, std::string> env;
    // Files and folders that the user may not write (the tests may run as root, who may write
    // anything): writes, copies and new folders there fail as the system refuses them.
    std::set<std::string> readOnly;

    // ---- delivering events ----
    void load();                            // the load event
    bool tick();                            // one Timer1 tick when Timer1 runs; false otherwise
    void trayEvent(uint32_t mouseMessage);  // a mouse event on the tray icon
    // A tray host that draws the icon's menu itself: the tree it shows, asked for just before
    // showing, and an item chosen there. Empty / nothing while no icon is there.
    std::optional<MenuItem> trayMenu();
    void chooseInTrayMenu(const std::string& name);
    void mouseDownOnFace(int16_t button);
    // The window manager puts the window at (x, y), and the backend reports the real place;
    // during a drag it is not reported (the drag's contract, platform.h).
    void moveBySystem(int32_t x, int32_t y);
    void screensChanged();  // after the test changed `monitors`
    // Delivers the show requests that other programs sent; how many there were.
    int deliverShowRequests();

    // ---- hooks: code that runs inside the platform's nested loops ----
    std::function<void()> onYield;                                 // inside DoEvents
    std::function<void(const MsgBoxCall&)> onMsgBox;               // while a box is open
    std::function<std::string(const MenuItem&, int)> onPopupMenu;  // returns the chosen item's name
    std::function<void()> onDrag;                                  // while the drag holds the button
    std::function<void()> onNow;                                   // right after each reading of Now

    // ---- what the program did ----
    std::vector<std::string> calls;    // every platform call, in order, e.g. "SetWindowPos(4660,-1,0,0,0,0,0x43)",
                                       // but the tick hint SetSecondsShown (secondsShown)
    std::vector<bool> secondsShown;    // every SetSecondsShown, in order
    std::vector<BlitCall> blits;       // every BitBlt
    std::vector<MsgBoxCall> msgBoxes;  // every message box, in the order opened
    int openBoxes = 0;                 // message boxes open right now
    int maxOpenBoxes = 0;
    std::vector<NotifyIconData> trayAdds, trayDeletes;
    bool trayIconPresent = false;
    double left = 0, top = 0, width = 0, height = 0;  // Form1's placement in twips
    bool visible = false;
    bool topmost = false;
    bool regionSet = false;
    bool unloaded = false;
    bool ended = false;
    std::optional<std::string> clipboard;
    int refreshes = 0;                    // RefreshPicture1 calls
    const Surface* presented = nullptr;   // what the window shows
    AlarmFields* dialogFields = nullptr;  // the alarm dialog's fields while it exists
    bool dialogVisible = false;
    struct Timer {
        int32_t interval = 0;
        bool enabled = false;
        int64_t nextDue = 0;
    };
    Timer timer1, timer2;
    int64_t nowMs() const { return nowMs_; }
    std::string settingsFile() const;                   // the settings file's full path
    size_t count(const std::string& callPrefix) const;  // recorded calls starting with the prefix

    // ---- Platform ----
    void attach(FormEvents* events) override { events_ = events; }
    void GetLocalTime(SYSTEMTIME& st) override;
    int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) override;
    int32_t WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                       const char* path) override;
    int32_t GetCursorPos(POINT& pt) override;
    int16_t GetAsyncKeyState(int32_t vk) override;
    int32_t SetWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         uint32_t flags) override;
    HRGN CreateEllipticRgn(int32_t l, int32_t t, int32_t r, int32_t b) override;
    int32_t SetWindowRgn(HWND hwnd, HRGN region, int32_t redraw) override;
    int32_t ReleaseCapture() override;
    int32_t SendMessageA(HWND hwnd, uint32_t msg, int32_t wParam, const int32_t* lParam) override;
    int32_t BitBlt(Surface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx, int32_t sy,
                   uint32_t rop) override;
    int32_t Shell_NotifyIconA(uint32_t message, const NotifyIconData& nid) override;
    HICON LoadFormIcon(int id) override;
    HWND FormHwnd() override;
    double TwipsPerPixelX() override { return 15; }
    double TwipsPerPixelY() override { return 15; }
    void SetFormLeft(double twips) override;
    void SetFormTop(double twips) override;
    void SetFormWidth(double twips) override;
    void SetFormHeight(double twips) override;
    double FormLeft() override { return left; }
    double FormTop() override { return top; }
    void SetFormVisible(bool v) override;
    bool FormVisible() override { return visible; }
    void SetTimerInterval(TimerId id, int32_t ms) override;
    void SetTimerEnabled(TimerId id, bool enabled) override;
    void SetSecondsShown(bool shown) override { secondsShown.push_back(shown); }
    void UnloadForm() override;
    [[noreturn]] void End() override;
    std::string AppPath() override { return folder_; }
    char PathSeparator() override { return '/'; }
    std::string ToAnsi(const std::string& text) override { return text; }
    std::string UserSettingsFolder() override;
    bool FileExists(const std::string& path) override;
    bool FileWritable(const std::string& path) override;
    bool FolderWritable(const std::string& folder) override;
    bool CreateFolders(const std::string& folder) override;
    bool CopyNewFile(const std::string& from, const std::string& to) override;
    void DoEvents() override;
    Surface LoadResPicture(int id) override;
    void RefreshPicture1(const Surface& image) override;
    std::string PopupMenu(const MenuItem& menu, int flags) override;
    int32_t MsgBox(const std::string& text, int32_t style, const std::string& title) override;
    SYSTEMTIME Now() override;
    std::string FormatShortDate(const SYSTEMTIME& t) override;
    void ClipboardClear() override;
    void ClipboardSetText(const std::string& text, int format) override;
    std::vector<Monitor> Monitors() override { return monitors; }
    bool ClaimSettingsFile(const std::string& path) override;
    void SignalRunningClock(const std::string& path) override;
    void DialogLoad(AlarmFields& fields) override;
    void DialogShow() override;
    void DialogHide() override;
    void DialogFieldsChanged() override;
    void DialogUnload() override;

    static constexpr HWND kHwnd = 0x1234;
    static constexpr HICON kIcon = 0x101;
    static constexpr HRGN kRegion = 0x7001;

    // Local time of a moment on the sim clock (ms since 1601-01-01, like Windows file time).
    static SYSTEMTIME toSystemTime(int64_t ms);
    static int64_t fromCivil(int year, int month, int day, int hour, int minute, int second, int ms);

private:
    // The settings files claimed on one machine, and by which program.
    using Claims = std::map<std::string, SimPlatform*>;

    Timer& timer(TimerId id) { return id == TimerId::Timer1 ? timer1 : timer2; }
    FormEvents& events();
    bool mayWriteIn(const std::string& folder) const;  // a new file can be made there

    std::string folder_;
    FormEvents* events_ = nullptr;
    int64_t nowMs_ = 0;
    std::shared_ptr<Claims> claims_;
    int showRequests_ = 0;   // sent by other programs, not yet delivered
    bool dragging_ = false;  // inside the drag's SendMessageA
};

}  // namespace tw::sim
