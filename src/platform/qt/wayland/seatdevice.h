// A device object of a Wayland seat (its wl_pointer, its wl_keyboard) as the seat's capabilities
// come and go. When the seat loses a capability (its last keyboard unplugged, a virtual keyboard
// or an on-screen one gone), the compositor stops speaking on the object it gave for it: the
// object is let go then, and a new one asked for when the capability comes back, or the clock
// never hears of that device again.
#pragma once

#include <utility>

namespace tw::qt {

template <class Device>
class SeatDevice {
public:
    // The seat's capability for this device, as its capabilities event says: `get()` makes the
    // object, `release(device)` lets one go. Returns the object just made, else null.
    template <class Get, class Release>
    Device* follow(bool offered, Get&& get, Release&& release) {
        if (offered == (device_ != nullptr)) return nullptr;
        if (!offered) {
            std::forward<Release>(release)(std::exchange(device_, nullptr));
            return nullptr;
        }
        device_ = std::forward<Get>(get)();
        return device_;
    }
    Device* get() const { return device_; }
    // The object, let go of by the caller (at the end).
    Device* take() { return std::exchange(device_, nullptr); }

private:
    Device* device_ = nullptr;
};

}  // namespace tw::qt
