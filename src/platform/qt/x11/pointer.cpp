// The tick's pointer query and its input events.
#include "platform/qt/x11/pointer.h"

#include <xcb/xinput.h>  // event layouts only

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/qt/x11/x11.h"
#include "platform/qt/x11/xinput.h"

namespace tw::qt {

QtWindowMotion::QtWindowMotion(uint8_t xinputOpcode, std::function<void()> onMotion)
    : xinputOpcode_(xinputOpcode), onMotion_(std::move(onMotion)) {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installNativeEventFilter(this);
}

QtWindowMotion::~QtWindowMotion() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool QtWindowMotion::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & 0x7f) {
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: onMotion_(); break;
        case XCB_GE_GENERIC: {
            const auto* ge = static_cast<const xcb_ge_generic_event_t*>(message);
            if (xinputOpcode_ != 0 && ge->extension == xinputOpcode_ &&
                (ge->event_type == XCB_INPUT_MOTION || ge->event_type == XCB_INPUT_ENTER ||
                 ge->event_type == XCB_INPUT_LEAVE))
                onMotion_();
            break;
        }
        default: break;
    }
    return false;  // Qt handles every event as before
}

PointerQuery::PointerQuery(xcb_connection_t* c, int screen) : c_(c) {
    if (xcb_connection_has_error(c_) != 0) return;
    root_ = rootOf(c_, screen);
    xcb_prefetch_extension_data(c_, &xinputExtension);  // answered while Qt starts
}

PointerQuery::~PointerQuery() {
    notifier_.reset();
    xcb_disconnect(c_);
}

bool PointerQuery::watch(std::function<void()> onInputEvent) {
    if (!watchInput() || fileDescriptor() < 0) return false;
    onInput = std::move(onInputEvent);
    notifier_ = std::make_unique<QSocketNotifier>(fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readInput(); });
    // Over the program's own windows the motion goes to Qt's connection, not to the root (a
    // server's opcodes are the same on all connections).
    qtMotion_ = std::make_unique<QtWindowMotion>(inputOpcode_, [this] {
        touched();
        if (onInput) onInput();
    });
    return true;
}

void PointerQuery::unwatch() {
    qtMotion_.reset();
    notifier_.reset();
    onInput = nullptr;
}

std::optional<Pointer> PointerQuery::query() { return ask(false); }

std::optional<Pointer> PointerQuery::sample() {
    // Without the input events (the poll) nothing tells of a change: every sample asks.
    if (inputOpcode_ == 0) return ask(true);
    constexpr int64_t kTrustMs = 60000;  // a pointer warped with no event seen is found within a minute
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t nowMs = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    takeEvents(false);  // what xcb holds already
    if (!news_ && sampled_ && nowMs - sampledAtMs_ < kTrustMs) return sampled_;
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
    return Pointer{r->root_x, r->root_y, (r->mask & XCB_MOD_MASK_CONTROL) != 0, (r->mask & XCB_BUTTON_MASK_1) != 0};
}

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
    constexpr uint32_t root =
        XCB_INPUT_XI_EVENT_MASK_MOTION | XCB_INPUT_XI_EVENT_MASK_ENTER | XCB_INPUT_XI_EVENT_MASK_LEAVE;
    std::vector<std::pair<uint16_t, uint32_t>> masks;
    masks.emplace_back(XCB_INPUT_DEVICE_ALL_MASTER, root | (rawFromMasters ? raw : 0));
    if (!rawFromMasters) masks.emplace_back(XCB_INPUT_DEVICE_ALL, raw);
    if (!xiSelectEvents(c_, root_, masks)) return false;
    readControlKeys();
    inputOpcode_ = ext->major_opcode;
    return true;
}

int PointerQuery::fileDescriptor() const {
    return xcb_connection_has_error(c_) == 0 ? xcb_get_file_descriptor(c_) : -1;
}

void PointerQuery::readInput() {
    if (inputOpcode_ != 0) takeEvents(true);
}

void PointerQuery::takeEvents(bool readSocket) {
    bool input = false;
    for (;;) {
        while (xcb_generic_event_t* e = readSocket ? xcb_poll_for_event(c_) : xcb_poll_for_queued_event(c_)) {
            const auto event = reply(e);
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
    if (onInput) onInput();
}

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
    controlKeysStale_ = false;
    controlKeys_.clear();
    auto r = reply(xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr));
    if (!r) return;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(r.get());
    const int perModifier = r->keycodes_per_modifier;
    constexpr int kControl = 2;  // Shift, Lock, Control, Mod1 .. Mod5
    for (int i = 0; i < perModifier; ++i)
        if (const xcb_keycode_t k = keys[kControl * perModifier + i]; k != 0) controlKeys_.push_back(k);
}

bool PointerQuery::isControlKey(uint8_t keycode) const {
    // No key is bound to Control (or the map could not be read): every key may matter.
    if (controlKeys_.empty()) return true;
    return std::find(controlKeys_.begin(), controlKeys_.end(), keycode) != controlKeys_.end();
}

}  // namespace tw::qt
