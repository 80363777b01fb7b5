// Owners of the operating system handles that the Windows backend holds: one small
// non-copyable, movable owner template with a releasing function per kind of handle, and the
// scoped pairs that must be undone in the same function (a window's DC, a painting, an object
// selected into a DC, an open clipboard).
#pragma once

#include "platform/win32/windows_api.h"

#include <utility>

namespace tw_win32 {

// Owns one handle and releases it with Release when it goes; a null handle is owned by no one.
template <typename Handle, auto Release>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle h) : h_(h) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(std::exchange(other.h_, nullptr));
        return *this;
    }

    Handle get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    // Releases the handle held (if any) and takes `h`.
    void reset(Handle h = nullptr) {
        if (h_ != nullptr && h_ != h) Release(h_);
        h_ = h;
    }
    // Gives the handle up without releasing it (the system or another owner takes it).
    Handle release() { return std::exchange(h_, nullptr); }

private:
    Handle h_ = nullptr;
};

inline void deleteGdiObject(HGDIOBJ h) { ::DeleteObject(h); }
inline void deleteMenu(HMENU h) { ::DestroyMenu(h); }  // with its sub-menus
inline void deleteIcon(HICON h) { ::DestroyIcon(h); }
inline void deleteMemoryDc(HDC h) { ::DeleteDC(h); }
inline void freeGlobal(HGLOBAL h) { ::GlobalFree(h); }
inline void closeKernelObject(HANDLE h) { ::CloseHandle(h); }
inline void unhook(HHOOK h) { ::UnhookWindowsHookEx(h); }

using Font = Owned<HFONT, &deleteGdiObject>;
using Brush = Owned<HBRUSH, &deleteGdiObject>;
using Menu = Owned<HMENU, &deleteMenu>;
using Icon = Owned<HICON, &deleteIcon>;
using MemoryDc = Owned<HDC, &deleteMemoryDc>;
using GlobalMemory = Owned<HGLOBAL, &freeGlobal>;
using KernelObject = Owned<HANDLE, &closeKernelObject>;  // a mutex, event, ...
using Hook = Owned<HHOOK, &unhook>;

// A window's (or the screen's, for a null window) device context, released at the end of scope.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
    ~WindowDc() {
        if (dc_ != nullptr) ::ReleaseDC(hwnd_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// BeginPaint .. EndPaint of one WM_PAINT.
class Painting {
public:
    explicit Painting(HWND hwnd) : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &ps_)) {}
    ~Painting() { ::EndPaint(hwnd_, &ps_); }
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// An object selected into a DC; the object it replaced goes back at the end of scope.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(object != nullptr ? ::SelectObject(dc, object) : nullptr) {}
    ~Selection() {
        if (old_ != nullptr && old_ != HGDI_ERROR) ::SelectObject(dc_, old_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    // The object that was selected before, null when the selection failed.
    HGDIOBJ previous() const { return old_ == HGDI_ERROR ? nullptr : old_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// The clipboard, opened for a window and closed at the end of scope. Another program may hold
// it for a moment: opening is tried `attempts` times, `pauseMs` apart; opened() tells.
class Clipboard {
public:
    Clipboard(HWND owner, int attempts, DWORD pauseMs) {
        for (int i = 0; i < attempts && !open_; ++i) {
            if (i > 0) ::Sleep(pauseMs);
            open_ = ::OpenClipboard(owner) != FALSE;
        }
    }
    ~Clipboard() {
        if (open_) ::CloseClipboard();
    }
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    bool opened() const { return open_; }

private:
    bool open_ = false;
};

}  // namespace tw_win32
