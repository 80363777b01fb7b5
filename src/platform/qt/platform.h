// The Linux desktop backend: the seam filled in on Qt 6 Widgets on X11. Form1 is a frameless
// shaped window, the tray icon a QSystemTrayIcon, menus, message boxes, the clipboard and the
// alarm dialog are Qt widgets; the pointer and Ctrl come from one xcb query. Timer2 is a QTimer;
// Timer1 ticks when the pointer, Ctrl or the shown second or minute changes (timers.h). Every
// nested wait (menu, box, drag, yield) runs Qt's event loop, so ticks go on.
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
#include "platform/qt/single.h"
#include "platform/qt/timers.h"
#include "platform/qt/x11/pointer.h"
#include "platform/qt/x11/x11.h"

class QSystemTrayIcon;

namespace tw::qt {

class ClockWindow;
class AlarmDialogView;
class TrayMenu;
class TrayHostWatch;
class XwaylandPointer;
class LayerClock;

class QtPlatform final : public Platform {
public:
    // pointerQuery: a connection of its own to the display Qt uses, when Qt runs on X11.
    explicit QtPlatform(std::unique_ptr<PointerQuery> pointerQuery);
    ~QtPlatform() override;

    void attach(FormEvents* events) override {
        events_ = events;
        if (timer1_ && events_) timer1_->setWatch([this, events] { return watch(*events); });
    }

    // ---- the twelve Windows calls ----
    void GetLocalTime(SYSTEMTIME& st) override;
    int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) override;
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
    // The hide zone that the ticks poll for while the pointer is in it: none under Xwayland
    // while the pointer is not over the window (Xwayland's stale place is no pointer's).
    std::optional<TickWatch> watch(const FormEvents& events) const;
    // Writes the window states the clock keeps and maps the window (raised).
    void showForm();
    // The drag's nested loop: the window follows the pointer until the left button is up.
    void moveWithPointer();
    // The pointer, the modifier mask and the buttons, from xcb or from Qt (sample: the tick's).
    Pointer pointer(bool sample = false);
    // Hands an event of the program's windows to the core; what it changed may matter to the
    // next tick.
    template <typename Event>
    void deliver(Event&& event) {
        if (!events_) return;
        event(*events_);
        if (timer1_) timer1_->changed();
        syncTrayMenu();
    }
    // The tray icon's own menu, where it has one, shows the core's tree as it stands.
    void syncTrayMenu();
    // Makes the tray icon, with the clock's menu exported where the host draws it itself.
    void addTray(const NotifyIconData& nid, bool statusNotifier);
    // Makes the icon that waited for a tray host, if one runs now.
    void addPendingTray();
    // Builds the alarm dialog's widgets on the fields it was loaded with.
    void buildDialog();
    // Under Xwayland (xwayland.h): hides the window under the pointer by making it see-through,
    // true when it did; after a tick, a see-through window the pointer has left is unmapped.
    bool hideSeeThrough();
    void settleSeeThrough();
    // Where the X server has the window (the compositor places it), in root coordinates.
    QRect xwaylandFormRect() const;
    // That rectangle and the hide zone: where a pointer Xwayland has not seen over the window
    // is not taken to be.
    QRect xwaylandArea() const;
    // Form1 as a layer surface (layershell.h): its pointer, and its press on the face.
    Pointer layerPointer() const;
    void openLayer();
    // qt/screens.cpp: reports the window's real place after a show and after any move that is
    // not the drag's (once the place asked at a map was asked again, when the window manager's
    // placement moved the window), and a change of screens or work areas.
    void watchPlace();
    void reportPlace();
    // Puts the window itself, not a frame around it, at `at` in root coordinates.
    void placeForm(QPoint at);

    std::optional<X11> x11_;
    std::unique_ptr<PointerQuery> pointerQuery_;  // on X11 only
    std::unique_ptr<XwaylandPointer> xwayland_;   // on a Wayland session's Xwayland only
    std::unique_ptr<LayerClock> layer_;           // Form1 as a layer surface, where offered
    FormEvents* events_ = nullptr;
    std::unique_ptr<ClockWindow> form_;
    std::unique_ptr<ClockTicks> timer1_;
    bool startupDone_ = false;  // the first tick has drawn the first face
    FormTimer timer2_;

    // GetCursorPos's modifier mask, for the GetAsyncKeyState that follows it in the same tick.
    std::optional<uint16_t> pendingMask_;

    struct Ellipse {
        int32_t left, top, right, bottom;
    };
    std::map<HRGN, Ellipse> regions_;
    HRGN nextRegion_ = 0x7001;

    std::map<HICON, QIcon> icons_;
    HICON nextIcon_ = 0x101;

    // The tray icon of the record's hWnd and uID, with what it was added with.
    struct Tray {
        std::unique_ptr<TrayMenu> menu;  // on a StatusNotifierItem host; outlives the icon
        std::unique_ptr<QSystemTrayIcon> icon;
        NotifyIconData nid;
    };
    std::optional<Tray> tray_;
    // The record added while no tray host ran, and the watch for one to start.
    std::optional<NotifyIconData> pendingTray_;
    std::unique_ptr<TrayHostWatch> trayHostWatch_;

    // The alarm dialog: loaded with its fields at the first alarm check, its widgets built
    // when it is first shown.
    AlarmFields* dialogFields_ = nullptr;
    QPointer<AlarmDialogView> dialog_;

    SingleClock single_;                   // the claim on the settings file
    std::optional<QPoint> reportedPlace_;  // the real place last reported to the core
    std::optional<QPoint> askedAtMap_;     // where the window asks to be, in the moment after a map
    unsigned maps_ = 0;                    // the maps of the window so far
    std::optional<QPoint> pressAt_;        // the last press on the face, in window pixels
};

}  // namespace tw::qt
