// The two XInput 2 requests the tick makes, built by hand on xcb's request interface with the
// layouts of xcb's XInput header. Why by hand: libxcb-xinput would be loaded for these two
// alone (Qt's xcb platform does not load it). Measured with the program idle under Xvfb, that
// library adds 5 mappings, 90 to 125 KB of resident memory and 16 to 36 KB of private dirty
// memory, against some 60 lines here.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tw::qt {

// The extension, for xcb_get_extension_data and xcb_prefetch_extension_data.
extern xcb_extension_t xinputExtension;

// XIQueryVersion: the version the server speaks to this client, (major, minor).
std::optional<std::pair<uint16_t, uint16_t>> xiQueryVersion(xcb_connection_t* c, uint16_t major, uint16_t minor);

// XISelectEvents on a window: one 32-bit mask for each device id given.
bool xiSelectEvents(xcb_connection_t* c, xcb_window_t window, const std::vector<std::pair<uint16_t, uint32_t>>& masks);

}  // namespace tw::qt
