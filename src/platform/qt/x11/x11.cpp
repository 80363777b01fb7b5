// X11 requests of the desktop backend. Those for windows go on Qt's own xcb connection so that
// they are ordered with the requests Qt makes for the same windows.
#include "platform/qt/x11/x11.h"

#include <xcb/shape.h>

#include <QGuiApplication>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace tw::qt {

namespace {

// The screen number that DISPLAY names (":0.1" is screen 1).
int defaultScreen() {
    char* host = nullptr;
    int display = 0, screen = 0;
    // A null name makes xcb read DISPLAY. 0 means it could not be parsed; host is then still null,
    // and screen 0 is assumed.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) return 0;
    std::free(host);
    return screen;
}

}  // namespace

// Needs a connection without error, as the setup is read from it. A number past the last screen
// gives XCB_NONE: with one screen, screen 1 leaves rem at 0.
xcb_window_t rootOf(xcb_connection_t* c, int screen) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem > 0 && i < screen; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : XCB_NONE;
}

// nullopt when there is no application object or Qt does not run on X11. The connection belongs to
// Qt and must not be closed from here.
std::optional<X11> X11::fromQt() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
    return X11(x11->connection(), defaultScreen());
}

namespace {

// winId() creates the native window if the widget has none yet, so these requests also work on a
// widget that was never shown.
xcb_window_t windowOf(const QWidget& w) { return static_cast<xcb_window_t>(w.winId()); }

}  // namespace

X11::X11(xcb_connection_t* c, int screen) : c_(c), root_(rootOf(c, screen)), atoms_(c) {
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c_, &xcb_shape_id);
    shape_ = shape != nullptr && shape->present != 0;
}

std::vector<xcb_atom_t> X11::atoms(unsigned states) const {
    std::vector<xcb_atom_t> out;
    if ((states & kAbove) != 0) out.push_back(atoms_[Atom::NetWmStateAbove]);
    if ((states & kSkipTaskbar) != 0) out.push_back(atoms_[Atom::NetWmStateSkipTaskbar]);
    if ((states & kSkipPager) != 0) out.push_back(atoms_[Atom::NetWmStateSkipPager]);
    if ((states & kSticky) != 0) out.push_back(atoms_[Atom::NetWmStateSticky]);
    return out;
}

// Before the map the program writes the property itself and the window manager reads it when it
// maps the window; on a mapped window the states have to be asked for with addStates. The write
// replaces the whole list, so a state missing from `states` is dropped. There is no flush here: on
// the shared connection the write still precedes a map request that Qt makes later.
void X11::setStatesBeforeMap(const QWidget& w, unsigned states) const {
    const std::vector<xcb_atom_t> a = atoms(states);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, windowOf(w), atoms_[Atom::NetWmState], XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(a.size()), a.data());
    if ((states & kSticky) != 0) {
        const uint32_t everyDesktop = 0xFFFFFFFF;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, windowOf(w), atoms_[Atom::NetWmDesktop], XCB_ATOM_CARDINAL, 32,
                            1, &everyDesktop);
    }
}

void X11::addStates(const QWidget& w, unsigned states) const {
    const std::vector<xcb_atom_t> a = atoms(states);
    // Two states a message.
    for (size_t i = 0; i < a.size(); i += 2) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = windowOf(w);
        e.type = atoms_[Atom::NetWmState];
        e.data.data32[0] = 1;  // _NET_WM_STATE_ADD
        e.data.data32[1] = a[i];
        e.data.data32[2] = i + 1 < a.size() ? a[i + 1] : XCB_NONE;
        e.data.data32[3] = 1;  // from a normal application
        // Sent to the root with the substructure masks, which is how the message reaches the
        // window manager; the window it is about is named in e.window.
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    }
    // Sticky is asked for in two ways, as a state and as a desktop number, like the two properties
    // that setStatesBeforeMap writes.
    if ((states & kSticky) != 0) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = windowOf(w);
        e.type = atoms_[Atom::NetWmDesktop];
        e.data.data32[0] = 0xFFFFFFFF;  // every desktop
        e.data.data32[1] = 1;           // from a normal application
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    }
    flush();
}

// Takes WM_TAKE_FOCUS out of the protocols the toolkit announced and leaves the others in their
// order. It has to run after the toolkit has written the property, and again if the toolkit
// rewrites it.
void X11::dropTakeFocus(const QWidget& w) const {
    const xcb_window_t window = windowOf(w);
    auto r = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, atoms_[Atom::WmProtocols], XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!r || r->format != 32) return;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    std::vector<xcb_atom_t> kept;
    for (int i = 0; i < n; ++i)
        if (atoms[i] != atoms_[Atom::WmTakeFocus]) kept.push_back(atoms[i]);
    // Nothing was removed, so the property is not written and no change is reported to the window
    // manager.
    if (static_cast<int>(kept.size()) == n) return;
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atoms_[Atom::WmProtocols], XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(kept.size()), kept.data());
}

void X11::setAcceptsFocus(const QWidget& w, bool accepts) const {
    // WM_HINTS: flags, input, then the other fields, as the toolkit wrote them; InputHint is 1.
    uint32_t hints[9] = {};
    auto r = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, windowOf(w), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr));
    // A missing property leaves all nine fields 0, and a shorter one fills only the first ones.
    // The flags word says which fields count, so the zeros are not taken for values.
    if (r && r->format == 32)
        std::memcpy(hints, xcb_get_property_value(r.get()),
                    std::min<size_t>(sizeof hints, static_cast<size_t>(xcb_get_property_value_length(r.get()))));
    // Only the input flag is added; the other flags and their fields go back as they were read.
    hints[0] |= 1;
    hints[1] = accepts ? 1 : 0;
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, windowOf(w), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    flush();
}

void X11::activate(const QWidget& w) const {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = windowOf(w);
    // The remaining fields, the timestamp and the requestor's active window, stay 0 from the
    // initialiser.
    e.type = internAtom(c_, "_NET_ACTIVE_WINDOW");
    e.data.data32[0] = 2;  // from a pager: the user's own request
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    flush();
}

// Has to come before the map to keep the window from being framed: the server hands a map request
// to the window manager unless the attribute is set by then.
void X11::setOverrideRedirect(const QWidget& w) const {
    const uint32_t on = 1;
    xcb_change_window_attributes(c_, windowOf(w), XCB_CW_OVERRIDE_REDIRECT, &on);
    flush();
}

// Follows the root's check property to the manager's own small window and reads the name there.
// Gives an empty string when either step fails, for instance when no manager announces itself.
std::string X11::managerName() const {
    auto property = [this](xcb_window_t w, std::string_view name, xcb_atom_t type, uint32_t length) {
        return reply(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, internAtom(c_, name), type, 0, length), nullptr));
    };
    auto check = property(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
    // One window id is 4 bytes; a missing property has length 0 and stops here.
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) != 4) return {};
    const xcb_window_t wm = *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
    // The length counts 4-byte units, so up to 1024 bytes of the name are read.
    auto name = property(wm, "_NET_WM_NAME", internAtom(c_, "UTF8_STRING"), 256);
    if (!name || name->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                       static_cast<size_t>(xcb_get_property_value_length(name.get())));
}

xcb_window_t X11::parent(xcb_window_t w) const {
    auto r = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
    return r ? r->parent : XCB_NONE;
}

// Sets the same rectangles, in window coordinates, for what is visible and for what takes the
// pointer, so a click outside them goes to the window below. They must come sorted by y and then
// x, with those of one row sharing top and height, as YX_BANDED promises the server. An empty list
// leaves nothing visible or clickable. True means that the requests were sent, not that the server
// accepted them.
bool X11::setShape(const QWidget& w, const std::vector<xcb_rectangle_t>& rects) const {
    if (!shape_) return false;
    const auto n = static_cast<uint32_t>(rects.size());
    xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, windowOf(w), 0, 0, n,
                         rects.data());
    xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED, windowOf(w), 0, 0, n,
                         rects.data());
    flush();
    return true;
}

// Translates the window's own corner (0, 0) to the root, which also holds inside a frame, where
// the window's own x and y are relative to the frame. Waits for one round trip.
std::optional<QPoint> X11::rootPosition(const QWidget& w) const {
    auto r =
        reply(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, windowOf(w), root_, 0, 0), nullptr));
    if (!r) return std::nullopt;
    return QPoint(r->dst_x, r->dst_y);
}

void X11::moveWindow(const QWidget& w, QPoint at) const {
    // Negative places survive the cast: -10 becomes 0xFFFFFFF6, whose low 16 bits the server reads
    // as -10 again.
    const uint32_t values[] = {static_cast<uint32_t>(at.x()), static_cast<uint32_t>(at.y())};
    xcb_configure_window(c_, windowOf(w), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    flush();
}

// Gives a RowPut only when pixels can go to the window without conversion: both sides
// little-endian, and 32 bits a pixel with blue in the lowest byte, then green, then red. In every
// other case it gives nullopt, and the caller needs another way to draw.
std::optional<X11::RowPut> X11::rowPut(const QWidget& w) const {
    if constexpr (std::endian::native != std::endian::little) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return std::nullopt;
    const xcb_window_t window = windowOf(w);
    auto attributes = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    if (!attributes) return std::nullopt;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0; xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual)) {
                const xcb_visualtype_t* v = visual.data;
                // The window's attributes name only its visual; the depth comes from the list in
                // which that visual is found.
                if (v->visual_id != attributes->visual) continue;
                const uint8_t d = depth.data->depth;
                if (v->_class != XCB_VISUAL_CLASS_TRUE_COLOR || v->red_mask != 0xff0000 || v->green_mask != 0xff00 ||
                    v->blue_mask != 0xff || (d != 24 && d != 32))
                    return std::nullopt;
                // Depth does not settle the size in memory: 24-bit pixels may be packed in 24 bits
                // or padded to 32. Only the padded form fits the 4 bytes a pixel that put sends.
                for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
                    if (f.data->depth == d)
                        return f.data->bits_per_pixel == 32 ? std::optional<RowPut>(RowPut(c_, window, d))
                                                            : std::nullopt;
                return std::nullopt;
            }
    return std::nullopt;
}

X11::RowPut::RowPut(xcb_connection_t* c, xcb_window_t w, uint8_t depth)
    : c_(c), window_(w), depth_(depth), gc_(xcb_generate_id(c)) {
    const uint32_t noExposures = 0;
    xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

// `pixels` must hold width * rows * 4 bytes with no gap between rows: 300 by 2 is 2400 bytes. The
// rows start at the window's left edge, `top` pixels down. One call is one request, so it must
// stay within the server's maximum request length, or xcb shuts the connection down. The buffer
// may be reused once this returns.
void X11::RowPut::put(int16_t top, uint16_t width, uint16_t rows, const uint8_t* pixels) const {
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, width, rows, 0, top, 0, depth_,
                  static_cast<uint32_t>(width) * rows * 4, pixels);
    xcb_flush(c_);
}

void X11::ungrabPointer() const {
    // Ends only a grab held through this connection, which is Qt's; another client's grab is
    // untouched.
    xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    flush();
}

void X11::flush() const { xcb_flush(c_); }

// Xft.dpi in the RESOURCE_MANAGER property of the screen's root window; 0 when it is not set.
double xftDpi(xcb_connection_t* display, int screen) {
    if (display == nullptr) return 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(display));
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return 0;
    // The local name hides the reply() helper, so this reply is freed by hand below, once its text
    // has been copied. The length allows 65536 units of 4 bytes, 256 KiB.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        display, xcb_get_property(display, 0, it.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16),
        nullptr);
    if (reply == nullptr) return 0;
    const std::string db(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    // One resource a line: "Xft.dpi:\t192".
    for (size_t at = 0; at < db.size();) {
        // The last line may lack a newline: find then gives npos, min makes that the size, and end
        // + 1 ends the loop.
        const size_t end = std::min(db.find('\n', at), db.size());
        const std::string line = db.substr(at, end - at);
        at = end + 1;
        // Searching backwards from position 0 matches only at the start of the line, so a longer
        // name that merely contains the key is passed over.
        if (line.rfind("Xft.dpi:", 0) != 0) continue;
        // atof skips the tab, so the example gives 192. The first matching line decides, and a
        // value that is no number gives 0, the same as an unset one.
        return std::atof(line.c_str() + std::strlen("Xft.dpi:"));
    }
    return 0;
}

}  // namespace tw::qt
