// X11 requests of the desktop backend. Those for windows go on Qt's own xcb connection so that
// they are ordered with the requests Qt makes for the same windows.
#include "platform/qt/x11.h"

#include <xcb/shape.h>

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tw::qt {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

// The screen number that DISPLAY names (":0.1" is screen 1).
int defaultScreen() {
    char* host = nullptr;
    int display = 0, screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) return 0;
    std::free(host);
    return screen;
}

xcb_window_t rootOf(xcb_connection_t* c, int screen) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem > 0 && i < screen; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : XCB_NONE;
}

}  // namespace

PointerQuery::PointerQuery() {
    int screen = 0;
    c_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c_) == 0) root_ = rootOf(c_, screen);
}

PointerQuery::~PointerQuery() { xcb_disconnect(c_); }

std::optional<Pointer> PointerQuery::query() const {
    if (root_ == XCB_NONE || xcb_connection_has_error(c_) != 0) return std::nullopt;
    auto r = reply(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
    if (!r) return std::nullopt;
    return Pointer{r->root_x, r->root_y, r->mask};
}

std::optional<X11> X11::fromQt() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
    return X11(x11->connection(), defaultScreen());
}

X11::X11(xcb_connection_t* c, int screen) : c_(c), root_(rootOf(c, screen)) {
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c_, &xcb_shape_id);
    shape_ = shape != nullptr && shape->present != 0;

    netWmState = atom("_NET_WM_STATE");
    netWmStateAbove = atom("_NET_WM_STATE_ABOVE");
    netWmStateSkipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    netWmStateSkipPager = atom("_NET_WM_STATE_SKIP_PAGER");
    wmProtocols = atom("WM_PROTOCOLS");
    wmTakeFocus = atom("WM_TAKE_FOCUS");
}

xcb_atom_t X11::atom(const char* name) const {
    auto r = reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
}


void X11::setNetWmStateBeforeMap(xcb_window_t w, const std::vector<xcb_atom_t>& states) const {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
}

void X11::addNetWmState(xcb_window_t w, xcb_atom_t first, xcb_atom_t second) const {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = netWmState;
    e.data.data32[0] = 1;  // _NET_WM_STATE_ADD
    e.data.data32[1] = first;
    e.data.data32[2] = second;
    e.data.data32[3] = 1;  // from a normal application
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

void X11::dropTakeFocus(xcb_window_t w) const {
    auto r = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, wmProtocols, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!r || r->format != 32) return;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    std::vector<xcb_atom_t> kept;
    for (int i = 0; i < n; ++i)
        if (atoms[i] != wmTakeFocus) kept.push_back(atoms[i]);
    if (static_cast<int>(kept.size()) == n) return;
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, wmProtocols, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(kept.size()), kept.data());
}

bool X11::setShape(xcb_window_t w, const std::vector<xcb_rectangle_t>& rects) const {
    if (!shape_) return false;
    const auto n = static_cast<uint32_t>(rects.size());
    xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, w, 0, 0, n,
                         rects.data());
    xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED, w, 0, 0, n,
                         rects.data());
    return true;
}

std::optional<std::pair<int32_t, int32_t>> X11::rootPosition(xcb_window_t w) const {
    auto r = reply(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr));
    if (!r) return std::nullopt;
    return std::pair<int32_t, int32_t>{r->dst_x, r->dst_y};
}

void X11::ungrabPointer() const { xcb_ungrab_pointer(c_, XCB_CURRENT_TIME); }

void X11::flush() const { xcb_flush(c_); }

}  // namespace tw::qt
