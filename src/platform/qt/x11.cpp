// X11 requests of the desktop backend. Those for windows go on Qt's own xcb connection so that
// they are ordered with the requests Qt makes for the same windows.
#include "platform/qt/x11.h"

#include <sys/uio.h>
#include <xcb/shape.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>  // its requests' and events' layouts; the library is not linked

#include <QGuiApplication>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace tw::qt {

namespace {

// Answers where the pointer is and sends the window requests that Qt does not make itself.
// PointerQuery owns the connection it is given, while X11 borrows Qt's. Once watchInput() has
// succeeded, takeEvents() sorts incoming events through isNews(), and sample() repeats its last
// answer until one of them counts as news; without it, each sample() asks the server. The two
// sides share only the small helpers at the top. Most X11 methods merely queue a request, which
// leaves at the next flush, while those that return something read from the server wait for its
// reply.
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
    // The null name makes xcb read DISPLAY, and a result of 0 means it could not be parsed, so
    // screen 0 is taken. On success xcb has allocated host, which must be freed although only the
    // screen is wanted.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) return 0;
    std::free(host);
    return screen;
}

// The two XInput 2 requests the tick needs, made here rather than through the extension's
// library, which the program would load for them alone.
xcb_extension_t xinputExtension = {"XInputExtension", 0};

// XIQueryVersion: the version the server speaks to this client, (major, minor).
std::optional<std::pair<uint16_t, uint16_t>> xiQueryVersion(xcb_connection_t* c, uint16_t major, uint16_t minor) {
    static const xcb_protocol_request_t request = {2, &xinputExtension, XCB_INPUT_XI_QUERY_VERSION, 0};
    xcb_input_xi_query_version_request_t out{};
    out.major_version = major;
    out.minor_version = minor;
    // xcb_send_request may use the two entries before the pointer it is given, so parts 0 and 1
    // stay free and the data starts at part 2. Each block is followed by padding to a multiple of
    // four bytes: -len & 3 gives 0 for 8 bytes and 2 for 10.
    iovec parts[4];
    parts[2].iov_base = &out;
    parts[2].iov_len = sizeof out;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = -parts[2].iov_len & 3;
    const unsigned int sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request);
    auto r = reply(static_cast<xcb_input_xi_query_version_reply_t*>(xcb_wait_for_reply(c, sequence, nullptr)));
    if (!r) return std::nullopt;
    return std::pair<uint16_t, uint16_t>{r->major_version, r->minor_version};
}

// XISelectEvents on a window: one 32-bit mask for each device id given.
bool xiSelectEvents(xcb_connection_t* c, xcb_window_t window, const std::vector<std::pair<uint16_t, uint32_t>>& masks) {
    static const xcb_protocol_request_t request = {4, &xinputExtension, XCB_INPUT_XI_SELECT_EVENTS, 1};
    xcb_input_xi_select_events_request_t out{};
    out.window = window;
    out.num_mask = static_cast<uint16_t>(masks.size());
    struct Mask {
        xcb_input_event_mask_t head;
        uint32_t bits;
    };
    static_assert(sizeof(Mask) == 8);
    std::vector<Mask> body;
    // The 1 is the mask's length in four-byte units, so each entry takes 8 bytes and two devices
    // make a body of 16. The entries go out exactly as they lie in memory, hence the size
    // assertion above.
    for (const auto& [device, bits] : masks) body.push_back({{device, 1}, bits});
    iovec parts[6];
    parts[2].iov_base = &out;
    parts[2].iov_len = sizeof out;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = -parts[2].iov_len & 3;
    parts[4].iov_base = body.data();
    parts[4].iov_len = body.size() * sizeof(Mask);
    parts[5].iov_base = nullptr;
    parts[5].iov_len = 0;
    const xcb_void_cookie_t cookie{xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request)};
    // Waits for the server's verdict, so that a refused selection is known before the caller
    // starts to rely on events.
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool selected = error == nullptr;
    std::free(error);
    return selected;
}

xcb_window_t rootOf(xcb_connection_t* c, int screen) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Screen 1 takes one step from the first root. If the list ends before the number is reached,
    // rem is 0 and the result is XCB_NONE.
    for (int i = 0; it.rem > 0 && i < screen; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : XCB_NONE;
}

}  // namespace

// Takes over the connection, even one that has failed; the methods that talk to the server test
// for that state first.
PointerQuery::PointerQuery(xcb_connection_t* c, int screen) : c_(c) {
    if (xcb_connection_has_error(c_) != 0) return;
    root_ = rootOf(c_, screen);
    xcb_prefetch_extension_data(c_, &xinputExtension);  // answered while Qt starts
}

PointerQuery::~PointerQuery() { xcb_disconnect(c_); }

// Leaves the cached sample and sampledAt_ alone, so a question asked between ticks does not make
// pending events look old to the next sample().
std::optional<Pointer> PointerQuery::query() { return ask(false); }

// Returns the cached answer only when no news is pending, the last query succeeded and its answer
// is under 60000 ms old. With an answer from 5000 ms, a quiet call at 64999 ms reuses it and one
// at 65000 ms asks again.
std::optional<Pointer> PointerQuery::sample() {
    // Without the input events (the poll) nothing tells of a change: every sample asks.
    if (inputOpcode_ == 0) return ask(true);
    constexpr int64_t kTrustMs = 60000;  // a pointer warped with no event seen is found within a minute
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t nowMs = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    takeEvents(false);  // what xcb holds already
    if (!news_ && sampled_ && nowMs - sampledAtMs_ < kTrustMs) return sampled_;
    // Must be cleared before asking: ask() takes events as well, and one that arrives behind the
    // answer sets the flag again for the next sample. Clearing it afterwards would lose that
    // change.
    news_ = false;
    sampled_ = ask(true);
    sampledAtMs_ = nowMs;
    if (!sampled_) news_ = true;
    return sampled_;
}

std::optional<Pointer> PointerQuery::ask(bool sample) {
    if (root_ == XCB_NONE || xcb_connection_has_error(c_) != 0) return std::nullopt;
    const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(c_, root_);
    // Every event the server sent before it carried out this request is in the answer.
    if (sample) sampledAt_ = cookie.sequence;
    auto r = reply(xcb_query_pointer_reply(c_, cookie, nullptr));
    // Waiting for the reply may have read input events too: the socket no longer shows them.
    if (inputOpcode_ != 0) takeEvents(false);
    if (!r) return std::nullopt;
    return Pointer{r->root_x, r->root_y, r->mask};
}

// Turns event-driven sampling on. Each early return leaves inputOpcode_ untouched, so after a
// failed first call sample() goes on polling. The extension reply belongs to xcb and must not be
// freed.
bool PointerQuery::watchInput() {
    if (root_ == XCB_NONE || xcb_connection_has_error(c_) != 0) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xinputExtension);
    if (ext == nullptr || ext->present == 0) return false;
    const auto version = xiQueryVersion(c_, 2, 2);
    if (!version || version->first < 2) return false;
    // Before 2.1 raw events come from the physical devices alone, and not during grabs.
    const bool rawFromMasters = version->second >= 1;

    constexpr uint32_t raw = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                             XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    constexpr uint32_t root = XCB_INPUT_XI_EVENT_MASK_MOTION | XCB_INPUT_XI_EVENT_MASK_ENTER |
                              XCB_INPUT_XI_EVENT_MASK_LEAVE;
    std::vector<std::pair<uint16_t, uint32_t>> masks;
    masks.emplace_back(XCB_INPUT_DEVICE_ALL_MASTER, root | (rawFromMasters ? raw : 0));
    // A server that speaks 2.0 gets a second mask, for raw events from all devices; from 2.1 on,
    // one mask on the master devices carries both sets.
    if (!rawFromMasters) masks.emplace_back(XCB_INPUT_DEVICE_ALL, raw);
    if (!xiSelectEvents(c_, root_, masks)) return false;
    readControlKeys();
    // Set last, because a nonzero opcode is what makes sample() trust its cache and ask() take
    // events.
    inputOpcode_ = ext->major_opcode;
    return true;
}

int PointerQuery::fileDescriptor() const {
    return xcb_connection_has_error(c_) == 0 ? xcb_get_file_descriptor(c_) : -1;
}

void PointerQuery::readInput() {
    if (inputOpcode_ != 0) takeEvents(true);
}

// Drains the events and calls onInput at most once for the whole batch, however many of them were
// news. With readSocket false only events xcb has already read are taken.
void PointerQuery::takeEvents(bool readSocket) {
    bool input = false;
    for (;;) {
        while (xcb_generic_event_t* e = readSocket ? xcb_poll_for_event(c_) : xcb_poll_for_queued_event(c_)) {
            const auto event = reply(e);
            // isNews() comes first in the expression because it also marks the Control keys stale;
            // with the operands swapped, it would be skipped after the first piece of news.
            input = isNews(e) || input;
        }
        if (!controlKeysStale_) break;
        // The keyboard was mapped anew: a key may have become Ctrl, or stopped being it, while
        // held. Reading the map may queue further events: they are taken in the next round.
        readControlKeys();
        input = true;
        readSocket = false;
    }
    if (!input) return;
    news_ = true;
    // This can run inside query() or sample(), before they have returned, since ask() takes events
    // too.
    if (onInput) onInput();
}

// Besides judging the event it notes keyboard remappings, and does so before the age test, because
// an old remapping still makes the key list wrong. Ages are compared as a signed difference, which
// survives a wrap of the counter: after a query numbered 100, an event stamped 99 is old and one
// stamped 100 came after it.
bool PointerQuery::isNews(const xcb_generic_event_t* e) {
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto* m = reinterpret_cast<const xcb_mapping_notify_event_t*>(e);
        if (m->request != XCB_MAPPING_POINTER) controlKeysStale_ = true;
        return false;
    }
    // Only what the server sent after the tick's last query can be news to the tick.
    if (type != XCB_GE_GENERIC || static_cast<int32_t>(e->full_sequence - sampledAt_) < 0) return false;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (ge->extension != inputOpcode_) return false;
    switch (ge->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE:
            return isControlKey(
                static_cast<uint8_t>(reinterpret_cast<const xcb_input_raw_key_press_event_t*>(e)->detail));
        case XCB_INPUT_RAW_MOTION:
        case XCB_INPUT_MOTION:
        case XCB_INPUT_ENTER:
        case XCB_INPUT_LEAVE: return true;
        default: return false;
    }
}

void PointerQuery::readControlKeys() {
    // Cleared even if the read below fails. The list is then empty, which makes every key count,
    // and it is not read again until the next remapping.
    controlKeysStale_ = false;
    controlKeys_.clear();
    auto r = reply(xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr));
    if (!r) return;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(r.get());
    const int perModifier = r->keycodes_per_modifier;
    // The map holds one row of perModifier keycodes for each modifier, so with 4 per row Control's
    // are entries 8 to 11. Unused places hold 0.
    constexpr int kControl = 2;  // Shift, Lock, Control, Mod1 .. Mod5
    for (int i = 0; i < perModifier; ++i)
        if (const xcb_keycode_t k = keys[kControl * perModifier + i]; k != 0) controlKeys_.push_back(k);
}

bool PointerQuery::isControlKey(uint8_t keycode) const {
    // No key is bound to Control (or the map could not be read): every key may matter.
    if (controlKeys_.empty()) return true;
    return std::find(controlKeys_.begin(), controlKeys_.end(), keycode) != controlKeys_.end();
}

// Needs the QGuiApplication to exist already. The connection stays Qt's and is never closed here.
std::optional<X11> X11::fromQt() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
    return X11(x11->connection(), defaultScreen());
}

// Waits for the server once for each atom, and for the extension's data if xcb does not have it
// yet.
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

// Sent to the root with the substructure masks, which is how the window manager gets it. For a
// single state, second is XCB_NONE.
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

// Does nothing while the window has no WM_PROTOCOLS, so it has to follow whatever writes that
// property. The length of 64 counts 32-bit units, one atom each.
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

// The rectangles must be sorted by y, then x, with those of one band sharing top and height, as
// the banded ordering promises the server. An empty list leaves nothing visible or clickable. True
// means the requests were queued, not that the server accepted them.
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

std::optional<uint8_t> X11::pixelDepth(xcb_window_t w) const {
    if constexpr (std::endian::native != std::endian::little) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return std::nullopt;
    auto attributes = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
    if (!attributes) return std::nullopt;
    // Finds the window's visual among all screens; the first entry with its id settles the answer.
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0; xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual)) {
                const xcb_visualtype_t* v = visual.data;
                if (v->visual_id != attributes->visual) continue;
                const uint8_t d = depth.data->depth;
                if (v->_class != XCB_VISUAL_CLASS_TRUE_COLOR || v->red_mask != 0xff0000 || v->green_mask != 0xff00 ||
                    v->blue_mask != 0xff || (d != 24 && d != 32))
                    return std::nullopt;
                // The depth alone does not tell how pixels are stored: depth 24 may be packed into
                // 24 bits, and putRows() sends four bytes for each.
                for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
                    if (f.data->depth == d) return f.data->bits_per_pixel == 32 ? std::optional<uint8_t>(d) : std::nullopt;
                return std::nullopt;
            }
    return std::nullopt;
}

// Without graphics exposures, copies drawn with this context send no exposure events back. The
// caller owns the context.
xcb_gcontext_t X11::createGc(xcb_window_t w) const {
    const xcb_gcontext_t gc = xcb_generate_id(c_);
    const uint32_t noExposures = 0;
    xcb_create_gc(c_, gc, w, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return gc;
}

// pixels points at the first row to send, not at the top of the image, and rows must follow each
// other without gaps: 10 rows of 88 pixels are 3520 bytes. depth must be the window's own, as
// pixelDepth() returns it, or the server refuses the image.
void X11::putRows(xcb_window_t w, xcb_gcontext_t gc, uint8_t depth, int16_t top, uint16_t width, uint16_t rows,
                  const uint8_t* pixels) const {
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, width, rows, 0, top, 0, depth,
                  static_cast<uint32_t>(width) * rows * 4, pixels);
}

void X11::ungrabPointer() const { xcb_ungrab_pointer(c_, XCB_CURRENT_TIME); }

void X11::flush() const { xcb_flush(c_); }

}  // namespace tw::qt
