// The few X11 requests the desktop backend makes itself: the pointer and modifier query of the
// tick and the input events that say when to tick (on a connection of its own), and, on the
// connection Qt's xcb platform uses, the window states that keep the clock above other windows
// and out of taskbars and pagers, the window shape and the window's real place on the screen.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tw::qt {

// The pointer's root position and the modifier and button mask.
struct Pointer {
    int32_t x = 0, y = 0;
    uint16_t mask = 0;
};

// A connection of its own for the tick's pointer query, made many times a second while the
// pointer moves: its replies never wake the thread that reads Qt's connection. It also carries
// the input events that tell the tick when to come: XInput 2 raw motion and raw key events
// (they come from every device whatever window has the pointer, the focus or a grab), and the
// motion and crossings the root window gets (a warp moves the pointer without raw motion).
class PointerQuery {
public:
    PointerQuery(xcb_connection_t* c, int screen);  // takes the connection over
    ~PointerQuery();
    PointerQuery(const PointerQuery&) = delete;
    PointerQuery& operator=(const PointerQuery&) = delete;

    // One round trip; nullopt when the connection failed.
    std::optional<Pointer> query();
    // The same for the tick: the input events that came before it are taken as seen. While no
    // input event has come since the last sample (and for a minute at most), the pointer and the
    // modifiers are as that sample found them: its answer is given again without a round trip,
    // so that a boundary tick of an idle clock wakes nothing but itself.
    std::optional<Pointer> sample();
    // Input that this connection does not see (on Qt's connection, or an event the core
    // handled): the next sample asks the server.
    void touched() { news_ = true; }

    // Selects the input events on the root window; false when the server has no XInput 2.
    bool watchInput();
    // XInput's major opcode on this server (the same on every connection); 0 while not watching.
    uint8_t inputOpcode() const { return inputOpcode_; }
    // The connection's socket, to watch for input events; -1 when it failed.
    int fileDescriptor() const;
    // Reads what has arrived; calls onInput when an event came after the last sample.
    void readInput();
    // Pointer motion or a Ctrl key after the last sample.
    std::function<void()> onInput;

private:
    std::optional<Pointer> ask(bool sample);
    // Handles the events xcb holds (readSocket: and those still in the socket).
    void takeEvents(bool readSocket);
    // True for motion, a crossing or a Ctrl key sent after the last sample; notes keymap changes.
    bool isNews(const xcb_generic_event_t* e);
    void readControlKeys();
    bool isControlKey(uint8_t keycode) const;

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    uint8_t inputOpcode_ = 0;           // XInput's major opcode; 0 while not watching
    uint32_t sampledAt_ = 0;            // sequence number of the tick's last query
    std::optional<Pointer> sampled_;    // its answer
    int64_t sampledAtMs_ = 0;           // when it was asked, on the monotonic clock
    bool news_ = true;                  // input events came after it
    std::vector<uint8_t> controlKeys_;  // the keycodes of the Control modifier
    bool controlKeysStale_ = false;     // the keyboard was mapped anew since they were read
};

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
