// The few X11 requests the desktop backend makes itself on the connection Qt's xcb platform
// uses: the window states that keep the clock above other windows and out of taskbars and
// pagers, the window shape, the window's real place on the screen and the face's pixels.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

class X11 {
public:
    // The connection of Qt's xcb platform; nullopt when Qt runs on another platform.
    static std::optional<X11> fromQt();

    xcb_connection_t* connection() const { return c_; }
    xcb_window_t root() const { return root_; }

    // Writes _NET_WM_STATE of a window that is not mapped: the window manager reads it at the
    // next map and drops it at every unmap.
    void setNetWmStateBeforeMap(xcb_window_t w, const std::vector<xcb_atom_t>& states) const;
    // Asks the window manager to add a state to a mapped window (_NET_WM_STATE client message).
    void addNetWmState(xcb_window_t w, xcb_atom_t first, xcb_atom_t second) const;
    // Removes WM_TAKE_FOCUS from WM_PROTOCOLS: a window that takes no input is never offered it.
    void dropTakeFocus(xcb_window_t w) const;

    // Bounding and input shape of a window: the union of the rectangles (window coordinates).
    bool setShape(xcb_window_t w, const std::vector<xcb_rectangle_t>& rects) const;

    // The window's top-left corner in root coordinates, as the server has it now.
    std::optional<std::pair<int32_t, int32_t>> rootPosition(xcb_window_t w) const;

    // The window's depth when it takes 32-bit 0x..RRGGBB pixels as they lie in memory (a true
    // colour visual of 8 bits a channel, 32 bits a pixel, in this machine's byte order).
    std::optional<uint8_t> pixelDepth(xcb_window_t w) const;
    // A graphics context for drawing into the window.
    xcb_gcontext_t createGc(xcb_window_t w) const;
    // Puts rows of 32-bit pixels into the window at (0, top), `width` pixels each.
    void putRows(xcb_window_t w, xcb_gcontext_t gc, uint8_t depth, int16_t top, uint16_t width, uint16_t rows,
                 const uint8_t* pixels) const;

    // Ends any active pointer grab of this client, the implicit grab of a button press included.
    void ungrabPointer() const;
    void flush() const;

    xcb_atom_t atom(const char* name) const;

    // Atoms interned once.
    xcb_atom_t netWmState = XCB_NONE, netWmStateAbove = XCB_NONE, netWmStateSkipTaskbar = XCB_NONE,
               netWmStateSkipPager = XCB_NONE, wmProtocols = XCB_NONE, wmTakeFocus = XCB_NONE;

private:
    X11(xcb_connection_t* c, int screen);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    bool shape_ = false;
};

}  // namespace tw::qt
