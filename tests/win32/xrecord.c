// Prints, one line each as the X server takes them, every client's requests that map, unmap,
// configure (move, size, restack) or circulate a window or set the input focus, on the display
// in DISPLAY: milliseconds of the monotonic clock, the client (its resource-id base), the
// request, the window, and for a configure its stacking (sibling, stack mode). scripts/wine-ctest
// runs it beside the Windows end-to-end tests; a failed test shows what happened to its windows.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <xcb/record.h>
#include <xcb/xcb.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static const char* requestName(uint8_t opcode) {
    switch (opcode) {
        case XCB_MAP_WINDOW: return "map";
        case XCB_MAP_SUBWINDOWS: return "map-subwindows";
        case XCB_UNMAP_WINDOW: return "unmap";
        case XCB_UNMAP_SUBWINDOWS: return "unmap-subwindows";
        case XCB_CONFIGURE_WINDOW: return "configure";
        case XCB_CIRCULATE_WINDOW: return "circulate";
        case XCB_SET_INPUT_FOCUS: return "focus";
        default: return "?";
    }
}

static void print(uint32_t client, const uint8_t* request, int length) {
    if (length < 8) return;
    uint32_t window;
    memcpy(&window, request + 4, 4);
    const uint8_t opcode = request[0];
    printf("%.1f client 0x%x %s 0x%x", nowMs(), client, requestName(opcode), window);
    if (opcode == XCB_CIRCULATE_WINDOW) printf(" %s", request[1] ? "lower" : "raise");
    if (opcode == XCB_CONFIGURE_WINDOW && length >= 12) {
        uint16_t mask;
        memcpy(&mask, request + 8, 2);
        int at = 12;
        for (int bit = 0; bit < 7; ++bit) {
            if (!(mask & (1u << bit))) continue;
            if (at + 4 > length) break;
            int32_t value;
            memcpy(&value, request + at, 4);
            at += 4;
            static const char* const names[] = {"x", "y", "w", "h", "border", "sibling", "stack"};
            if (bit == 5) printf(" sibling 0x%x", (uint32_t)value);
            else if (bit == 6) {
                static const char* const modes[] = {"above", "below", "top-if", "bottom-if", "opposite"};
                printf(" stack %s", value >= 0 && value < 5 ? modes[value] : "?");
            } else printf(" %s %d", names[bit], value);
        }
    }
    printf("\n");
}

int main(void) {
    xcb_connection_t* control = xcb_connect(NULL, NULL);
    xcb_connection_t* data = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(control) || xcb_connection_has_error(data)) {
        fprintf(stderr, "xrecord: cannot connect to the display\n");
        return 1;
    }
    const xcb_record_context_t context = xcb_generate_id(control);
    xcb_record_range_t ranges[2];
    memset(ranges, 0, sizeof ranges);
    ranges[0].core_requests.first = XCB_MAP_WINDOW;
    ranges[0].core_requests.last = XCB_CIRCULATE_WINDOW;
    ranges[1].core_requests.first = XCB_SET_INPUT_FOCUS;
    ranges[1].core_requests.last = XCB_SET_INPUT_FOCUS;
    const xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
    xcb_generic_error_t* error =
        xcb_request_check(control, xcb_record_create_context_checked(control, context, 0, 1, 2, &clients, ranges));
    if (error) {
        fprintf(stderr, "xrecord: the display records nothing (RECORD error %d)\n", error->error_code);
        return 1;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    const xcb_record_enable_context_cookie_t cookie = xcb_record_enable_context(data, context);
    for (;;) {
        xcb_record_enable_context_reply_t* reply = xcb_record_enable_context_reply(data, cookie, NULL);
        if (!reply) return 0;        // the display is gone
        if (reply->category == 1) {  // requests from a client, as many as the server gathered
            const uint8_t* at = xcb_record_enable_context_data(reply);
            int left = xcb_record_enable_context_data_length(reply);
            while (left >= 4) {
                int length = (at[2] | at[3] << 8) * 4;
                if (length == 0 && left >= 8) {  // a big request: its length follows
                    uint32_t words;
                    memcpy(&words, at + 4, 4);
                    length = (int)(words * 4);
                }
                if (length < 4 || length > left) break;
                print(reply->xid_base, at, length);
                at += length;
                left -= length;
            }
        }
        free(reply);
    }
}
