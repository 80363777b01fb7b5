// Keeps the program's windows above the others where the window manager does not.
#include "platform/qt/x11/keepabove.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/qt/x11/atoms.h"
#include "platform/qt/x11/x11.h"

namespace tw::qt {

namespace {

// Costs a round trip for each call. The server creates a name it does not know yet (only-if-exists
// is 0), so XCB_NONE here means that the request failed.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto r =
        reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
}

// Reads at most 64 values. A property that is missing, of another type or of another format gives
// an empty vector, so callers tell these cases by the size alone. The value length counts bytes,
// hence the division by 4.
std::vector<uint32_t> property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    auto r = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 64), nullptr));
    if (!r || r->format != 32) return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

}  // namespace

std::optional<bool> keepsAboveUndecorated(xcb_connection_t* c, xcb_window_t window) {
    // The window manager writes the frame's extents once it has framed the window, and the
    // states it keeps by then.
    const std::vector<uint32_t> extents = property32(c, window, internAtom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // A framed window has exactly four extents (left, right, top, bottom). Anything else means
    // there is no verdict yet, which must stay distinct from false.
    if (extents.size() != 4) return std::nullopt;
    constexpr uint32_t kBorder = 2;  // awesome's and others' thin border is no decoration to undo
    // Extents of 1, 1, 20, 1 end here with false, whatever the states say; 2, 2, 2, 2 go on to the
    // state check.
    if (std::any_of(extents.begin(), extents.end(), [](uint32_t e) { return e > kBorder; })) return false;
    const std::vector<uint32_t> states = property32(c, window, internAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    const xcb_atom_t above = internAtom(c, "_NET_WM_STATE_ABOVE");
    return std::find(states.begin(), states.end(), above) != states.end();
}

// With the stack {10, 20, 30} and the kept top 20, a change of 30 finds 20 below it and gives
// true; a change of 10 has nothing below it and gives false.
bool KeepAbove::covers(const std::vector<xcb_window_t>& stack, const std::vector<xcb_window_t>& keptTops,
                       xcb_window_t changed) {
    // Raising two kept windows reports each of them as restacked above the other. Without this
    // check those reports would cause another raise, and so on without end.
    if (std::find(keptTops.begin(), keptTops.end(), changed) != keptTops.end()) return false;
    const auto at = std::find(stack.begin(), stack.end(), changed);
    if (at == stack.end()) return false;
    // A kept window whose top-level could not be found is XCB_NONE here. That is never in the
    // stack, so it counts as not covered.
    return std::any_of(keptTops.begin(), keptTops.end(),
                       [&](xcb_window_t top) { return std::find(stack.begin(), at, top) != at; });
}

std::unique_ptr<KeepAbove> KeepAbove::open() {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    // xcb_connect hands back an object even when it fails, and that object has to be released by
    // xcb_disconnect too.
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
        if (c != nullptr) xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<KeepAbove>(new KeepAbove(c, rootOf(c, screen)));
}

KeepAbove::KeepAbove(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {
    // This connection's own selection on the root: the children's maps and restackings.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    // Without the flush the selection could stay in xcb's buffer, and no event would ever come to
    // wake the notifier.
    xcb_flush(c_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

KeepAbove::~KeepAbove() {
    // The notifier goes first, because xcb_disconnect closes the descriptor it watches.
    notifier_.reset();
    xcb_disconnect(c_);
}

void KeepAbove::keep(xcb_window_t window) {
    // Keeping a window again moves it to the end instead of listing it twice: {A, B} becomes {B,
    // A}, with A on top.
    forget(window);
    kept_.push_back(window);
    raiseKept();
}

void KeepAbove::forget(xcb_window_t window) {
    kept_.erase(std::remove(kept_.begin(), kept_.end(), window), kept_.end());
}

// Climbs one parent a round trip, eight at most. A clock inside a frame first yields the frame,
// whose parent is the root, so the frame is returned; an unframed window is returned itself.
// XCB_NONE when a window on the way is gone.
xcb_window_t KeepAbove::topLevel(xcb_window_t window) const {
    for (int depth = 0; depth < 8 && window != XCB_NONE; ++depth) {
        auto r = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
        if (!r) return XCB_NONE;
        if (r->parent == root_ || r->parent == XCB_NONE) return window;
        window = r->parent;
    }
    return XCB_NONE;
}

void KeepAbove::readEvents() {
    bool restack = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        xcb_window_t changed = XCB_NONE;
        // The top bit only marks events sent by another client with SendEvent.
        switch (e->response_type & 0x7f) {
            case XCB_MAP_NOTIFY: changed = reinterpret_cast<xcb_map_notify_event_t*>(e)->window; break;
            case XCB_CONFIGURE_NOTIFY: changed = reinterpret_cast<xcb_configure_notify_event_t*>(e)->window; break;
            case XCB_CIRCULATE_NOTIFY: changed = reinterpret_cast<xcb_circulate_notify_event_t*>(e)->window; break;
            default: break;
        }
        std::free(e);
        if (changed == XCB_NONE || kept_.empty() || restack) continue;
        // Asks for the stacking as it is now, since the event may be out of date. Waiting for
        // replies can move further events from the socket into xcb's queue; the loop polls until
        // that is empty, so none is left unnoticed.
        auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        if (!tree) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const std::vector<xcb_window_t> stack(children, children + xcb_query_tree_children_length(tree.get()));
        std::vector<xcb_window_t> tops;
        for (xcb_window_t w : kept_) tops.push_back(topLevel(w));
        restack = covers(stack, tops, changed);
    }
    if (restack) raiseKept();
    if (xcb_connection_has_error(c_) != 0) notifier_.reset();
}

void KeepAbove::raiseKept() {
    // A window manager's frame is raised on the window's request; a window of its own is raised
    // by the server.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    // The requests are unchecked: for a window that no longer exists the error arrives as an event
    // of type 0, which readEvents frees and ignores.
    for (xcb_window_t w : kept_) xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c_);
}

}  // namespace tw::qt
