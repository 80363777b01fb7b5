// The few X11 requests the desktop backend makes itself on the connection Qt's xcb platform
// uses: the window states that keep the clock above other windows and out of taskbars and
// pagers, the window shape, the window's real place on the screen and the face's pixels.
#pragma once

#include <xcb/xcb.h>

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/x11/atoms.h"

namespace tw::qt {

// A reply of xcb, freed with free().
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

// The root window of screen `screen`; XCB_NONE when there is no such screen.
xcb_window_t rootOf(xcb_connection_t* c, int screen);

// The requests on Qt's connection, for the program's own windows: each operation is whole
// (what it asks of the server is sent) unless it says otherwise.
class X11 {
public:
    // The connection of Qt's xcb platform; nullopt when Qt runs on another platform.
    static std::optional<X11> fromQt();

    xcb_connection_t* connection() const { return c_; }
    // The root window of Qt's screen: where a tray manager announces itself.
    xcb_window_t root() const { return root_; }
    // The backend's atoms on this connection (atoms.h).
    xcb_atom_t atom(Atom a) const { return atoms_[a]; }

    // The window manager's states of a window that the clock keeps. kSticky: on every
    // workspace (also _NET_WM_DESKTOP 0xFFFFFFFF, which more window managers read).
    enum State : unsigned { kAbove = 1, kSkipTaskbar = 2, kSkipPager = 4, kSticky = 8 };
    // Writes the states of a window that is not mapped: the window manager reads them at the
    // next map and drops them at every unmap. Sent with the map that follows.
    void setStatesBeforeMap(const QWidget& w, unsigned states) const;
    // Asks the window manager to add states to a mapped window.
    void addStates(const QWidget& w, unsigned states) const;
    // Removes WM_TAKE_FOCUS from WM_PROTOCOLS: a window that takes no input is never offered it.
    void dropTakeFocus(const QWidget& w) const;

    // Bounding and input shape of a window: the union of the rectangles (window coordinates);
    // false when the server has no shape extension.
    bool setShape(const QWidget& w, const std::vector<xcb_rectangle_t>& rects) const;

    // WM_HINTS' input field: whether the window takes the keyboard focus offered.
    void setAcceptsFocus(const QWidget& w, bool accepts) const;
    // Asks the window manager to activate (focus) the window, as a pager does.
    void activate(const QWidget& w) const;
    // Takes a window that is not mapped out of the window manager's hands (override-redirect).
    void setOverrideRedirect(const QWidget& w) const;
    // The name the running window manager gives itself (_NET_WM_NAME of the window that
    // _NET_SUPPORTING_WM_CHECK names); empty when there is none.
    std::string managerName() const;
    // The window's parent as the server has it now (a window manager's frame, or the root).
    xcb_window_t parent(xcb_window_t w) const;

    // The window's top-left corner in root coordinates, as the server has it now.
    std::optional<QPoint> rootPosition(const QWidget& w) const;
    // Asks for the window's top-left corner at `at` in root coordinates, whatever Qt holds as
    // its place (a window of static gravity: the window itself, not its frame).
    void moveWindow(const QWidget& w, QPoint at) const;

    // Rows of 32-bit 0x..RRGGBB pixels put into a window as they lie in memory.
    class RowPut {
    public:
        // Puts `rows` rows of `width` pixels at (0, top).
        void put(int16_t top, uint16_t width, uint16_t rows, const uint8_t* pixels) const;

    private:
        friend class X11;
        RowPut(xcb_connection_t* c, xcb_window_t w, uint8_t depth);
        xcb_connection_t* c_;
        xcb_window_t window_;
        uint8_t depth_;
        xcb_gcontext_t gc_;
    };
    // Where the window's visual takes such pixels (a true colour visual of 8 bits a channel,
    // 32 bits a pixel, in this machine's byte order); nullopt elsewhere.
    std::optional<RowPut> rowPut(const QWidget& w) const;

    // Ends any active pointer grab of this client, the implicit grab of a button press included.
    void ungrabPointer() const;
    // Sends what was asked of the server.
    void flush() const;

private:
    X11(xcb_connection_t* c, int screen);
    std::vector<xcb_atom_t> atoms(unsigned states) const;

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    bool shape_ = false;
    Atoms atoms_;
};

// Xft.dpi in the X resource database (the RESOURCE_MANAGER property of the screen's root
// window); 0 when it is not set or display is null.
double xftDpi(xcb_connection_t* display, int screen);

}  // namespace tw::qt
