// The XInput 2 requests (xinput.h says why they are made by hand).
#include "platform/qt/x11/xinput.h"

#include <sys/uio.h>
#include <xcb/xinput.h>  // its requests' and events' layouts; the library is not linked

#include <cstdlib>

#include "platform/qt/x11/x11.h"

namespace tw::qt {

// Encodes two XInput 2 requests, hands them to xcb as lists of memory parts and waits for the
// server's answer. Both name this one extension record, which xcb uses to look up the extension's
// opcode and which is therefore not const. A failure comes back as an empty optional or as false.
xcb_extension_t xinputExtension = {"XInputExtension", 0};

std::optional<std::pair<uint16_t, uint16_t>> xiQueryVersion(xcb_connection_t* c, uint16_t major, uint16_t minor) {
    static const xcb_protocol_request_t request = {2, &xinputExtension, XCB_INPUT_XI_QUERY_VERSION, 0};
    xcb_input_xi_query_version_request_t out{};
    out.major_version = major;
    out.minor_version = minor;
    // xcb_send_request may use the two entries before the pointer it is given, so the request's
    // own parts start at index 2.
    iovec parts[4];
    parts[2].iov_base = &out;
    parts[2].iov_len = sizeof out;
    parts[3].iov_base = nullptr;
    // Pads to a multiple of 4 bytes: a length of 10 gives 2, a length of 8 gives 0.
    parts[3].iov_len = -parts[2].iov_len & 3;
    const unsigned int sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request);
    auto r = reply(static_cast<xcb_input_xi_query_version_reply_t*>(xcb_wait_for_reply(c, sequence, nullptr)));
    if (!r) return std::nullopt;
    return std::pair<uint16_t, uint16_t>{r->major_version, r->minor_version};
}

bool xiSelectEvents(xcb_connection_t* c, xcb_window_t window, const std::vector<std::pair<uint16_t, uint32_t>>& masks) {
    // The 4 counts the parts sent, and the closing 1 marks a request without a reply.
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
    // The 1 is the mask's length in 4-byte units, so each device takes 8 bytes, as the assertion
    // above requires.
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
    // Waits for the server, so a refusal is returned here and not left for the event loop. The
    // caller owns the error, and free() accepts null.
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool selected = error == nullptr;
    std::free(error);
    return selected;
}

}  // namespace tw::qt
