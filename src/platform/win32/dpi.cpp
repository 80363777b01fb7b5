// The clock window at its monitor's dots per inch: per-monitor aware (the manifest), so that the
// window, the pointer and the places are physical pixels; the scale that the core draws at, the
// re-rendering when the window goes onto a monitor of another DPI, and the icons at the size
// that fits: the tray's at the taskbar's DPI, which is not the clock's where the clock stands
// on another monitor. Windows before 10 (1607) have no per-window DPI: the system's holds there.
#include "platform/win32/platform.h"

#include <utility>

namespace tw_win32 {

namespace {

constexpr UINT kBaseDpi = 96;

// A function of user32 that older systems lack, looked up once.
template <typename F>
F user32Function(const char* name) {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 == nullptr ? nullptr : reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

UINT systemDpi() {
    const WindowDc screen(nullptr);
    const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT windowDpi(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
    const UINT dpi = getDpiForWindow != nullptr && hwnd != nullptr ? getDpiForWindow(hwnd) : 0;
    return dpi != 0 ? dpi : systemDpi();
}

int smallIconSize(UINT dpi) {
    using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
    static const auto forDpi = user32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    const int size = forDpi != nullptr ? forDpi(SM_CXSMICON, dpi) : ::GetSystemMetrics(SM_CXSMICON);
    return size > 0 ? size : 16;
}

namespace {

// The DPI the tray shows its icons at: the taskbar window's, the DPI of the monitor it stands
// on; with no taskbar (yet) the system's, until TaskbarCreated says one is there.
UINT trayDpi() {
    const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    return taskbar != nullptr ? windowDpi(taskbar) : systemDpi();
}

}  // namespace

void Win32Platform::takeDpi(UINT dpi) {
    dpi_ = dpi != 0 ? dpi : kBaseDpi;
    // Twips follow the window's dots per inch: 15 to the pixel at 96.
    twipsPerPixelX_ = twipsPerPixelY_ = 1440.0 / dpi_;
}

double Win32Platform::FormScale() { return static_cast<double>(dpi_) / kBaseDpi; }

void Win32Platform::onDpiChanged(WPARAM wParam, LPARAM lParam) {
    const UINT dpi = LOWORD(wParam);
    refitTrayIcon();  // the taskbar's monitor may be the one whose DPI changed
    if (dpi == dpi_ || dpi == 0 || lParam == 0) {
        onScreensChanged();
        return;
    }
    takeDpi(dpi);
    // Windows suggests the place and size at the new DPI; the core then sizes, shapes and draws
    // the clock at the new scale, and the zone follows.
    const RECT& r = *reinterpret_cast<const RECT*>(lParam);
    ::SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (events_ != nullptr) events_->Form_ScaleChanged();
    onScreensChanged();
    ticks_.changed();
}

HICON Win32Platform::trayIconFor(HICON icon) {
    // The tray shows small icons: the image of the icon resource that fits the small size at the
    // taskbar's DPI best, rather than the large one scaled down by the shell.
    if (icon == nullptr || icon != icon_.get()) return icon;
    if (!smallIcon_) {
        smallIconSize_ = smallIconSize(trayDpi());
        smallIcon_.reset(loadIcon(smallIconSize_));
    }
    return smallIcon_ ? smallIcon_.get() : icon;
}

HICON Win32Platform::loadIcon(int size) const {
    return static_cast<HICON>(
        ::LoadImageW(instance_, MAKEINTRESOURCEW(iconId_), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

void Win32Platform::refitTrayIcon() {
    if (!smallIcon_) return;  // none picked yet: picked at the taskbar's DPI when first asked
    const int size = smallIconSize(trayDpi());
    if (size == smallIconSize_) return;
    Icon fitted(loadIcon(size));
    if (!fitted) return;
    const Icon before = std::exchange(smallIcon_, std::move(fitted));  // kept until nothing shows it
    smallIconSize_ = size;
    if (hwnd_ != nullptr) ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    if (trayIcon_ && trayIcon_->hIcon == before.get()) {
        trayIcon_->hIcon = smallIcon_.get();
        NOTIFYICONDATAA picture = *trayIcon_;
        picture.uFlags = NIF_ICON;
        ::Shell_NotifyIconA(NIM_MODIFY, &picture);
    }
}

}  // namespace tw_win32
