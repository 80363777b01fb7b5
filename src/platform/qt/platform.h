// The Linux desktop backend: the seam filled in on Qt 6 Widgets. Form1 is a frameless shaped
// window, the tray icon a QSystemTrayIcon, menus, message boxes, the clipboard and the alarm
// dialog are Qt widgets. What differs between the kinds of session (the window's place, show and
// hide, shape, staying above, the pointer and Ctrl) is one ClockSession's (clocksession.h); this
// hub never asks which kind it has. Timer2 is a QTimer; Timer1 ticks when the pointer, Ctrl or
// the shown second or minute changes (timers.h). Every nested wait (menu, box, drag, yield) runs
// Qt's event loop, so ticks go on.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/qt/clocksession.h"
#include "platform/qt/drag.h"
#include "platform/qt/single.h"
#include "platform/qt/timers.h"

namespace tw::qt {

class ClockWindow;
class AlarmDialogView;
class Tray;

class QtPlatform final : public Platform {
public:
    // session: the kind of session the clock runs in (openClockSession picks it).
    explicit QtPlatform(std::unique_ptr<ClockSession> session);
    ~QtPlatform() override;

    void attach(FormEvents* events) override {
        events_ = events;
        if (timer1_ && events_) timer1_->setWatch([events] { return events->Timer1_Watch(); });
    }

    // ---- the twelve Windows calls ----
    void GetLocalTime(SYSTEMTIME& st) override;
    int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) override;
    std::string GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                                         const char* path) override;
    int32_t WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                       const char* path) override;
    int32_t GetCursorPos(POINT& pt) override;
    int16_t GetAsyncKeyState(int32_t vk) override;
    int32_t SetWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         uint32_t flags) override;
    HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    int32_t SetWindowRgn(HWND hwnd, HRGN region, int32_t redraw) override;
    int32_t ReleaseCapture() override;
    int32_t SendMessageA(HWND hwnd, uint32_t msg, int32_t wParam, const int32_t* lParam) override;
    int32_t BitBlt(Surface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx, int32_t sy,
                   uint32_t rop) override;
    int32_t Shell_NotifyIconA(uint32_t message, const NotifyIconData& nid) override;

    // ---- form runtime ----
    HICON LoadFormIcon(int id) override;
    HWND FormHwnd() override;
    double FormScale() override;  // qt/scale.h: the desktop's scale, in quarter steps
    double TwipsPerPixelX() override { return kTwipsPerPixel; }
    double TwipsPerPixelY() override { return kTwipsPerPixel; }
    void SetFormLeft(double twips) override;
    void SetFormTop(double twips) override;
    void SetFormWidth(double twips) override;
    void SetFormHeight(double twips) override;
    double FormLeft() override;
    double FormTop() override;
    void SetFormVisible(bool visible) override;
    bool FormVisible() override;
    void SetTimerInterval(TimerId id, int32_t ms) override;
    void SetTimerEnabled(TimerId id, bool enabled) override;
    void SetSecondsShown(bool shown) override;
    void UnloadForm() override;
    [[noreturn]] void End() override;
    std::string AppPath() override;
    char PathSeparator() override { return '/'; }
    std::string ToAnsi(const std::string& text) override { return text; }  // UTF-8 is the locale's encoding
    std::string UserSettingsFolder() override;
    bool FileExists(const std::string& path) override { return files::fileExists(path); }
    bool FileWritable(const std::string& path) override { return files::fileReplaceable(path); }
    bool FolderWritable(const std::string& folder) override { return files::folderWritable(folder); }
    bool CreateFolders(const std::string& folder) override { return files::createFolders(folder); }
    bool CopyNewFile(const std::string& from, const std::string& to) override { return files::copyNewFile(from, to); }
    void DoEvents() override;
    Surface LoadResPicture(int id) override;
    void RefreshPicture1(const Surface& image) override;
    std::string PopupMenu(const MenuItem& menu, int flags) override;
    int32_t MsgBox(const std::string& text, int32_t style, const std::string& title) override;
    SYSTEMTIME Now() override;
    std::string FormatShortDate(const SYSTEMTIME& t) override;
    void ClipboardClear() override;
    void ClipboardSetText(const std::string& text, int format) override;
    std::vector<Monitor> Monitors() override;                   // qt/screens.cpp
    bool ClaimSettingsFile(const std::string& path) override;   // qt/single.cpp
    void SignalRunningClock(const std::string& path) override;  // qt/single.cpp
    void DialogLoad(AlarmFields& fields) override;
    void DialogShow() override;
    void DialogHide() override;
    void DialogFieldsChanged() override;
    void DialogUnload() override;

    static constexpr double kTwipsPerPixel = 15;  // the device pixel ratio is forced to 1

private:
    // The drag's nested loop: the window follows the pointer until the left button is up.
    void moveWithPointer();
    // The pointer, Ctrl and the left button (sample: the tick's).
    Pointer pointer(bool sample = false) { return session_->pointer(sample); }
    // Hands an event of the program's windows to the core; what it changed may matter to the
    // next tick. The place the core read in it is read anew for the next.
    template <typename Event>
    void deliver(Event&& event) {
        if (!events_) return;
        event(*events_);
        places_.release();
        if (timer1_) timer1_->changed();
        syncTrayMenu();
    }
    // While saves wait for the settings file's lock, the next try is due on saveRetry_.
    void retrySavesLater();
    // The tray icon's own menu, where it has one, shows the core's tree as it stands.
    void syncTrayMenu();
    // Builds the alarm dialog's widgets on the fields it was loaded with.
    void buildDialog();
    // qt/screens.cpp: reports the window's real place after a show and after any move that is not
    // the drag's (once the session asked for its place again, when the window manager's
    // placement moved the window), and a change of screens or work areas.
    void watchPlace();
    void reportPlace();
    // Shows the window; its real place is read a moment later (kPlaceRead) as well.
    void showForm();
    static constexpr int kPlaceRead = 300;  // ms
    unsigned placeReads_ = 0;               // the shown window's places read so far
    // Form1's place as the core reads it: one reading of the session's for the event the core
    // handles (PlaceReports), the drop place after a drag.
    QPoint formPlace();

    std::unique_ptr<ClockSession> session_;
    const X11* x11_ = nullptr;  // Qt's X connection, for the tray's XEmbed; null off X11
    FormEvents* events_ = nullptr;
    std::unique_ptr<ClockWindow> form_;
    std::unique_ptr<ClockTicks> timer1_;
    bool startupDone_ = false;  // the first tick has drawn the first face
    FormTimer timer2_;

    // GetCursorPos's Ctrl, for the GetAsyncKeyState that follows it in the same tick.
    CtrlPairing ctrl_;

    struct Ellipse {
        int32_t left, top, right, bottom;
    };
    std::map<HRGN, Ellipse> regions_;
    HRGN nextRegion_ = 0x7001;

    std::map<HICON, QIcon> icons_;
    HICON nextIcon_ = 0x101;

    std::unique_ptr<Tray> tray_;  // the tray icon (tray.h)

    // The alarm dialog: loaded with its fields at the first alarm check, its widgets built
    // when it is first shown.
    AlarmFields* dialogFields_ = nullptr;
    QPointer<AlarmDialogView> dialog_;

    SingleClock single_;             // the claim on the settings file
    QTimer saveRetry_;               // the next try of the saves that wait for a lock
    PlaceReports places_;            // what the core heard of the window's place
    std::optional<QPoint> pressAt_;  // the last press on the face, in window pixels
};

}  // namespace tw::qt
