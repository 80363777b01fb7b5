// The clock's layer surface, on a Wayland connection of its own read in Qt's event loop.
#include "platform/qt/wayland/layershell.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

// The protocol names a request's argument "namespace".
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "fractional-scale-v1-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include "platform/qt/wayland/seatdevice.h"

namespace tw::qt {

namespace {

constexpr int kSize = 88;     // surface pixels
constexpr int kMaxScale = 3;  // the largest scale drawn at; larger outputs scale it up
// Each buffer gets a slot for the largest scale: 88 x 3 = 264 pixels a side, so 264 x 264 x 4 =
// 278784 bytes. A slot's offset therefore stays the same at any scale, and a change of scale needs
// no new mapping.
constexpr int kBufferBytes = kSize * kMaxScale * kSize * kMaxScale * 4;  // room for any scale
constexpr int kBuffers = 3;  // two for the face in turn, one that shows nothing

// An output of the compositor, with its place in the layout once the compositor told it.
struct Output {
    // The registry's number for the global, which globalRemove gets back when the output goes.
    uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    QRect area;     // empty until told
    int scale = 1;  // its buffer scale (wl_output version 2 and up)
};

// wl_surface as of version 6, which the libwayland built against describes only up to version
// 5: the same requests, and after enter and leave the events preferred_buffer_scale and
// preferred_buffer_transform. Every surface made by a wl_compositor of version 6 is one of these,
// or the first such event would be taken for a protocol error.
const wl_interface* surfaceV6Interface() {
    // Each event's type array has one entry per argument: the interface of an object argument
    // ("o"), null for a plain number. The tables are static because libwayland keeps pointers to
    // them for as long as a surface uses the interface.
    static const wl_interface* const output[] = {&wl_output_interface};
    static const wl_interface* const none[] = {nullptr};
    static const wl_message events[] = {{"enter", "o", const_cast<const wl_interface**>(output)},
                                        {"leave", "o", const_cast<const wl_interface**>(output)},
                                        {"preferred_buffer_scale", "6i", const_cast<const wl_interface**>(none)},
                                        {"preferred_buffer_transform", "6u", const_cast<const wl_interface**>(none)}};
    static const wl_interface surface = {
        "wl_surface", 6, wl_surface_interface.method_count, wl_surface_interface.methods, 4, events};
    return &surface;
}

// The listener of such a surface.
struct SurfaceV6Listener {
    // libwayland picks the handler by the event's position, so these four pointers must stay in
    // the order of the events table above; newSurface hands the struct over as a bare array of
    // function pointers.
    void (*enter)(void*, wl_surface*, wl_output*);
    void (*leave)(void*, wl_surface*, wl_output*);
    void (*preferredBufferScale)(void*, wl_surface*, int32_t);
    void (*preferredBufferTransform)(void*, wl_surface*, uint32_t);
};

}  // namespace

// A fractional preference wins, then the surface's preferred buffer scale, then the scale of the
// outputs. 180 gives 180 / 120 = 1.5, and 480 gives 4, held to 3. Without the fractional protocol
// the result is a whole number, which commit relies on when it casts it.
double layerScale(bool fractional, uint32_t preferred120, int preferredBuffer, int outputs) {
    if (fractional && preferred120 > 0) return std::clamp(preferred120 / 120.0, 1.0, double{kMaxScale});
    return std::clamp(preferredBuffer > 0 ? preferredBuffer : outputs, 1, kMaxScale);
}

int layerBufferSize(double scale) { return static_cast<int>(std::lround(kSize * scale)); }

// Turns the disc's rows from device pixels into rows of the surface. Each surface row takes the
// device row under its middle: at 1.5, row 1 reads floor(1.5 x 1.5) = 2. Sideways a span grows
// outward to whole surface pixels, so that a partly covered pixel still takes the pointer.
std::vector<QRect> surfaceDisc(const std::vector<QRect>& spans, double scale) {
    if (scale == 1) return spans;
    constexpr double kSlack = 1e-9;  // 11 / 1.1 is a hair above 10
    std::vector<QRect> surface;
    for (int y = 0; y < kSize; ++y) {
        const int row = static_cast<int>(std::floor((y + 0.5) * scale));
        for (const QRect& r : spans) {
            if (row < r.top() || row > r.bottom()) continue;
            const int left = static_cast<int>(std::floor(r.left() / scale + kSlack));
            // QRect::right() is the last pixel inside, hence the + 1 for the edge. At 1.5 a span
            // from 10 to 20 becomes floor(6.67) = 6 up to 21 / 1.5 = 14, a width of 8; without the
            // slack, rounding errors could add a column.
            const int right = static_cast<int>(std::ceil((r.right() + 1) / scale - kSlack));
            if (right > left) surface.emplace_back(left, y, right - left, 1);
        }
    }
    return surface;
}

// The output nearest to the middle of a clock at `place`, by squared distance, which is 0 when the
// middle is inside. With outputs 0..1919 and 1920..3839, a clock at x = 1900 has its middle at
// 1944: 25 from the first, inside the second, so the second wins. Ties go to the earlier one; -1
// when no output has a known area.
int outputFor(const std::vector<QRect>& outputs, QPoint place) {
    const QPoint middle = place + QPoint(kSize / 2, kSize / 2);
    int best = -1;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < static_cast<int>(outputs.size()); ++i) {
        const QRect& r = outputs[static_cast<size_t>(i)];
        // An output whose place is not told yet is passed over, but still counts in the index,
        // which placeSurface uses on its own list of outputs.
        if (r.isEmpty()) continue;
        const long dx = std::max({r.left() - middle.x(), 0, middle.x() - r.right()});
        const long dy = std::max({r.top() - middle.y(), 0, middle.y() - r.bottom()});
        const long distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The Wayland objects of one clock. The compositor, shm and layerShell are required, and open
// gives up without them; the seat, the relative pointer, the xdg outputs and fractional scaling
// stay null where not offered, so their uses test for null first.
struct LayerClock::Wl {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    SeatDevice<wl_pointer> pointer;
    SeatDevice<wl_keyboard> keyboard;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zwp_relative_pointer_manager_v1* relativeManager = nullptr;
    zwp_relative_pointer_v1* relative = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    // Fractional scaling: both offered, each surface has its scale object and its viewport.
    wp_fractional_scale_manager_v1* fractionalManager = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    wp_viewport* viewport = nullptr;
    uint32_t preferred120 = 0;  // the compositor's preferred scale in 120ths (0: not told)
    int preferredBuffer = 0;    // its preferred buffer scale (wl_surface 6; 0: not told)
    std::vector<Output> outputs;
    wl_output* surfaceOutput = nullptr;  // the output the layer surface is on (null: the compositor's choice)
    QPoint origin;                       // that output's top-left corner in the layout
    bool remake = false;                 // the surface was closed (its output went): made anew
    uint32_t layerShellVersion = 0;
    wl_surface* surface = nullptr;
    wl_surface* shield = nullptr;  // while a menu is open (LayerClock::shield)
    zwlr_layer_surface_v1* shieldLayer = nullptr;
    wl_buffer* shieldBuffer = nullptr;
    void* shieldPixels = nullptr;
    size_t shieldBytes = 0;
    wl_surface* pointerOn = nullptr;  // the surface the pointer is over
    zwlr_layer_surface_v1* layer = nullptr;
    void* pixels = nullptr;  // kBuffers buffers of the pool, one after the other
    wl_shm_pool* pool = nullptr;
    wl_buffer* buffers[kBuffers] = {};  // at the buffer scale
    std::vector<wl_output*> entered;    // the outputs the surface is on
    // Flips between 0 and 1, the two face slots; the last slot is never drawn into.
    int nextFace = 0;
    uint32_t ctrlMask = 0;  // the modifier mask of Control in the keyboard's keymap
};

// The handlers libwayland calls, grouped so that they can reach the clock's private state. Their
// `data` is the LayerClock given with each listener, so the clock must stay at one address while
// the connection lives. They mostly record state, then pass it on through commit, rescale or the
// clock's callbacks.
struct LayerEvents {
    static LayerClock* self(void* data) { return static_cast<LayerClock*>(data); }

    // Runs for each global during open's first roundtrip, and later when an output is plugged in.
    // Globals come in no promised order, so nothing here may rely on another one being bound
    // already. Of several seats the first is used. The version caps keep the compositor from
    // sending events the listeners have no entry for.
    static void global(void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
        LayerClock::Wl& w = *self(data)->wl_;
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            w.compositorVersion = std::min(version, 6u);
            w.compositor = static_cast<wl_compositor*>(
                wl_registry_bind(r, name, &wl_compositor_interface, std::max(w.compositorVersion, 4u)));
        } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0)
            w.fractionalManager = static_cast<wp_fractional_scale_manager_v1*>(
                wl_registry_bind(r, name, &wp_fractional_scale_manager_v1_interface, 1));
        else if (std::strcmp(interface, wp_viewporter_interface.name) == 0)
            w.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(r, name, &wp_viewporter_interface, 1));
        else if (std::strcmp(interface, wl_shm_interface.name) == 0)
            w.shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
        else if (std::strcmp(interface, wl_seat_interface.name) == 0 && w.seat == nullptr)
            w.seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, std::min(version, 5u)));
        else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0)
            w.relativeManager = static_cast<zwp_relative_pointer_manager_v1*>(
                wl_registry_bind(r, name, &zwp_relative_pointer_manager_v1_interface, 1));
        else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            Output o;
            o.name = name;
            o.output = static_cast<wl_output*>(wl_registry_bind(r, name, &wl_output_interface, std::min(version, 2u)));
            w.outputs.push_back(o);
            wl_output_add_listener(o.output, &wlOutputListener, data);
            watchOutput(data, w.outputs.back());
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
            w.outputManager = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(r, name, &zxdg_output_manager_v1_interface, std::min(version, 2u)));
            // Outputs announced before the manager are watched now; those announced after it are
            // watched as they are added above. watchOutput skips an output that already has its
            // xdg object, so none is watched twice.
            for (Output& o : w.outputs) watchOutput(data, o);
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
            w.layerShellVersion = std::min(version, 4u);
            w.layerShell = static_cast<zwlr_layer_shell_v1*>(
                wl_registry_bind(r, name, &zwlr_layer_shell_v1_interface, w.layerShellVersion));
        }
    }
    // `name` may be that of any global, and one that is not an output is ignored. The output
    // leaves `entered` and the list before rescale runs, so that its scale no longer counts.
    static void globalRemove(void* data, wl_registry*, uint32_t name) {
        LayerClock* c = self(data);
        LayerClock::Wl& w = *c->wl_;
        const auto gone =
            std::find_if(w.outputs.begin(), w.outputs.end(), [&](const Output& o) { return o.name == name; });
        if (gone == w.outputs.end()) return;
        // Noted here and carried out by dispatch, once the events at hand are through.
        if (gone->output == w.surfaceOutput) w.remake = true;  // its surface goes with it
        if (gone->xdg != nullptr) zxdg_output_v1_destroy(gone->xdg);
        w.entered.erase(std::remove(w.entered.begin(), w.entered.end(), gone->output), w.entered.end());
        wl_output_destroy(gone->output);
        w.outputs.erase(gone);
        c->rescale();
    }
    // The output's place in the layout, from the xdg-output protocol where the compositor offers it.
    static void watchOutput(void* data, Output& o) {
        LayerClock::Wl& w = *self(data)->wl_;
        if (w.outputManager == nullptr || o.xdg != nullptr) return;
        o.xdg = zxdg_output_manager_v1_get_xdg_output(w.outputManager, o.output);
        zxdg_output_v1_add_listener(o.xdg, &outputListener, data);
    }
    // Finds the output by its proxy, since the vector moves its elements as it grows and an
    // Output's address could not serve as listener data.
    static Output* outputOf(void* data, zxdg_output_v1* xdg) {
        for (Output& o : self(data)->wl_->outputs)
            if (o.xdg == xdg) return &o;
        return nullptr;
    }
    // Place and size come as two events. moveTo keeps the size and setSize keeps the corner, so
    // each changes its own half and their order does not matter.
    static void logicalPosition(void* data, zxdg_output_v1* xdg, int32_t x, int32_t y) {
        if (Output* o = outputOf(data, xdg)) o->area.moveTo(x, y);
    }
    static void logicalSize(void* data, zxdg_output_v1* xdg, int32_t width, int32_t height) {
        if (Output* o = outputOf(data, xdg)) o->area.setSize(QSize(width, height));
    }
    static void outputDone(void*, zxdg_output_v1*) {}
    static void outputName(void*, zxdg_output_v1*, const char*) {}
    static void outputDescription(void*, zxdg_output_v1*, const char*) {}

    // The size the compositor suggests is ignored, since the clock asked for a fixed one. The
    // acknowledgement has to come before the commit that answers it. From here on commit may
    // attach a buffer, which the layer shell forbids before the first configure.
    static void configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        LayerClock* c = self(data);
        c->configured_ = true;
        c->commit();
    }
    // The shield asked for size 0 x 0, so its real size is known only from here; commitShield
    // draws nothing until then.
    static void shieldConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t w, uint32_t h) {
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        LayerClock* c = self(data);
        c->shieldW_ = static_cast<int>(w);
        c->shieldH_ = static_cast<int>(h);
        c->commitShield();
    }
    static void shieldClosed(void* data, zwlr_layer_surface_v1*) { self(data)->unshield(); }
    static void closed(void* data, zwlr_layer_surface_v1*) {
        LayerClock* c = self(data);
        // Holds commit back until the new surface has had a configure of its own.
        c->configured_ = false;
        c->wl_->remake = true;  // on another output, once the events of the moment are read
    }

    // The compositor may send this again whenever a device comes or goes. A listener is added when
    // follow returns a device. The second callback gives a device up and clears what was known
    // through it: a vanished mouse must not leave the button held or the pointer over the clock.
    static void capabilities(void* data, wl_seat* seat, uint32_t caps) {
        LayerClock::Wl& w = *self(data)->wl_;
        LayerClock* c = self(data);
        const bool release = wl_seat_get_version(seat) >= WL_POINTER_RELEASE_SINCE_VERSION;
        bool gone = false;
        wl_pointer* pointer =
            w.pointer.follow((caps & WL_SEAT_CAPABILITY_POINTER) != 0, [seat] { return wl_seat_get_pointer(seat); },
                             [&w, c, release, &gone](wl_pointer* p) {
                                 // The relative pointer was made from this pointer, so it goes
                                 // first. The release request exists from version 3 of the seat;
                                 // on an older seat the proxy is merely destroyed on this side.
                                 if (w.relative) zwp_relative_pointer_v1_destroy(std::exchange(w.relative, nullptr));
                                 release ? wl_pointer_release(p) : wl_pointer_destroy(p);
                                 w.pointerOn = nullptr;
                                 c->over_ = c->leftDown_ = false;
                                 gone = true;
                             });
        if (pointer != nullptr) {
            wl_pointer_add_listener(pointer, &pointerListener, data);
            if (w.relativeManager != nullptr) {
                w.relative = zwp_relative_pointer_manager_v1_get_relative_pointer(w.relativeManager, pointer);
                zwp_relative_pointer_v1_add_listener(w.relative, &relativeListener, data);
            }
        }
        wl_keyboard* keyboard =
            w.keyboard.follow((caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0, [seat] { return wl_seat_get_keyboard(seat); },
                              [c, release, &gone](wl_keyboard* k) {
                                  release ? wl_keyboard_release(k) : wl_keyboard_destroy(k);
                                  c->ctrl_ = false;
                                  gone = true;
                              });
        if (keyboard != nullptr) wl_keyboard_add_listener(keyboard, &keyboardListener, data);
        if (gone) input(c);  // the pointer or Ctrl no longer known
    }
    static void seatName(void*, wl_seat*, const char*) {}

    static void input(LayerClock* c) {
        if (c->onInput) c->onInput();
    }
    // The event's coordinates count from the surface's corner, while pointerX_ and pointerY_ are
    // places in the layout: with the surface at x = 500, an event at 30 gives 530. The applied
    // place is added, not the asked one, because the compositor may not have moved the surface yet
    // (see placed).
    static void enter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        LayerClock* c = self(data);
        c->wl_->pointerOn = surface;
        if (surface != c->wl_->surface) return;  // the shield
        c->over_ = true;
        c->pointerX_ = c->appliedX_ + wl_fixed_to_int(x);
        c->pointerY_ = c->appliedY_ + wl_fixed_to_int(y);
        input(c);
    }
    static void leave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
        LayerClock* c = self(data);
        if (c->wl_->pointerOn == surface) c->wl_->pointerOn = nullptr;
        if (surface != c->wl_->surface) return;
        c->over_ = false;
        input(c);
    }
    static void motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        LayerClock* c = self(data);
        if (c->wl_->pointerOn != c->wl_->surface) return;
        // While the button is held, the relative motion leads where it comes (DragMotion).
        const QPoint at(c->appliedX_ + wl_fixed_to_int(x), c->appliedY_ + wl_fixed_to_int(y));
        if (c->leftDown_) {
            // DragMotion decides whether an absolute position counts during a drag. When it
            // returns nothing the pointer keeps its last place, but the input callback still runs.
            const std::optional<QPoint> dragged = c->drag_.absolute(at);
            if (!dragged) return input(c);
            c->pointerX_ = dragged->x();
            c->pointerY_ = dragged->y();
            return input(c);
        }
        c->pointerX_ = at.x();
        c->pointerY_ = at.y();
        input(c);
    }
    // The order matters. The button state is set first, because the input callback reads it and
    // placeSurface refuses to change outputs while the button is down. The press handler comes
    // last, since it may run an event loop of its own and return much later. Presses on the shield
    // end early and never touch the drag.
    static void button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
        LayerClock* c = self(data);
        const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
        if (c->wl_->shield != nullptr && c->wl_->pointerOn == c->wl_->shield) {
            // A press outside the menus: the menu closes, as it does on a click elsewhere.
            if (down && c->onDismiss) c->onDismiss();
            return;
        }
        if (button == BTN_LEFT) {
            c->leftDown_ = down;
            c->drag_.press({c->pointerX_, c->pointerY_});
        }
        input(c);
        if (button == BTN_LEFT && !down) c->placeSurface();  // dropped on another output: shown there
        if (!down || !c->onPress) return;
        // Other buttons give 0 and are not passed on. The place handed over is relative to the
        // surface again: pointer 530 less applied 500 is 30.
        const int16_t number = button == BTN_LEFT ? 1 : button == BTN_RIGHT ? 2 : button == BTN_MIDDLE ? 4 : 0;
        if (number != 0) c->onPress(number, c->ctrl_ ? 2 : 0, c->pointerX_ - c->appliedX_, c->pointerY_ - c->appliedY_);
    }
    static void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axisSource(void*, wl_pointer*, uint32_t) {}
    static void axisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void axisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static void axisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

    static void keymap(void* data, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
        // Control is the third real modifier of every xkb keymap (Shift, Lock, Control, ...).
        self(data)->wl_->ctrlMask = 1u << 2;
        // The descriptor comes with the event and is this side's to close, or each new keymap
        // would leak one. The keymap itself is not read.
        close(fd);
    }
    static void keyEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void keyLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
        LayerClock* c = self(data);
        c->ctrl_ = false;  // keys go elsewhere now: Ctrl is no longer known
        input(c);
    }
    static void key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t /*state*/) {
        LayerClock* c = self(data);
        // Escape's release counts too: a key pressed as the shield took the keyboard comes as one
        // held at its entry, then released.
        if (c->wl_->shield != nullptr && key == KEY_ESC && c->onDismiss) c->onDismiss();
    }
    static void modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                          uint32_t) {
        LayerClock* c = self(data);
        // A latched or locked Control (sticky keys) counts like a held one. With the mask 4, a
        // depressed value of 5 (Shift and Control) gives 4, so Ctrl is down. Before a keymap has
        // come the mask is 0 and Ctrl reads as up.
        c->ctrl_ = ((depressed | latched | locked) & c->wl_->ctrlMask) != 0;
        input(c);
    }
    static void repeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

    static void relativeMotion(void* data, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t dx, wl_fixed_t dy,
                               wl_fixed_t, wl_fixed_t) {
        LayerClock* c = self(data);
        if (!c->leftDown_) return;
        // Handed over as doubles, so that the fractions of slow movements are not cut off here.
        const QPoint at = c->drag_.relative(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
        c->pointerX_ = at.x();
        c->pointerY_ = at.y();
        input(c);
    }

    // Answers the sync that setPlace sent after its new margin. The compositor handles requests in
    // order, so by now it has read that margin. Each setPlace queues one place and one sync, so
    // the front entry belongs to this answer: with 10 and then 20 in flight, the first answer
    // makes 10 the applied place.
    static void placed(void* data, wl_callback* callback, uint32_t) {
        LayerClock* c = self(data);
        wl_callback_destroy(callback);
        if (c->placesInFlight_.empty()) return;
        c->appliedX_ = c->placesInFlight_.front().first;
        c->appliedY_ = c->placesInFlight_.front().second;
        c->placesInFlight_.pop_front();
    }

    static void wlOutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                                 const char*, int32_t) {}
    static void wlOutputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
    static void wlOutputDone(void* data, wl_output*) { self(data)->rescale(); }
    static void wlOutputName(void*, wl_output*, const char*) {}  // versions 4 and up, never bound
    // Merely stored; the output's done event, which ends the batch, calls rescale.
    static void wlOutputScale(void* data, wl_output* output, int32_t factor) {
        for (auto& o : self(data)->wl_->outputs)
            if (o.output == output) o.scale = factor;
    }
    static void surfaceEnter(void* data, wl_surface*, wl_output* output) {
        self(data)->wl_->entered.push_back(output);
        self(data)->rescale();
    }
    static void surfaceLeave(void* data, wl_surface*, wl_output* output) {
        auto& e = self(data)->wl_->entered;
        e.erase(std::remove(e.begin(), e.end(), output), e.end());
        self(data)->rescale();
    }
    static void preferredBufferScale(void* data, wl_surface* surface, int32_t factor) {
        if (surface != self(data)->wl_->surface) return;  // the shield's
        self(data)->wl_->preferredBuffer = factor;
        self(data)->rescale();
    }
    static void preferredBufferTransform(void*, wl_surface*, uint32_t) {}
    static void preferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
        self(data)->wl_->preferred120 = scale;
        self(data)->rescale();
    }

    // libwayland keeps a pointer to the listener table, so these are static members and not
    // locals. The entries are matched by position, in the order of the protocol's events.
    static constexpr wl_registry_listener registryListener = {global, globalRemove};
    static constexpr wl_output_listener wlOutputListener = {wlOutputGeometry, wlOutputMode, wlOutputDone,
                                                            wlOutputScale,    wlOutputName, wlOutputName};
    static constexpr wl_surface_listener surfaceListener = {surfaceEnter, surfaceLeave};
    static constexpr SurfaceV6Listener surfaceV6Listener = {surfaceEnter, surfaceLeave, preferredBufferScale,
                                                            preferredBufferTransform};
    static constexpr wp_fractional_scale_v1_listener fractionalListener = {preferredScale};
    static constexpr zwlr_layer_surface_v1_listener layerListener = {configure, closed};
    static constexpr zwlr_layer_surface_v1_listener shieldListener = {shieldConfigure, shieldClosed};
    static constexpr wl_seat_listener seatListener = {capabilities, seatName};
    static constexpr wl_pointer_listener pointerListener = {enter, leave,      motion,   button,       axis,
                                                            frame, axisSource, axisStop, axisDiscrete, axisValue120};
    static constexpr wl_callback_listener placedListener = {placed};
    static constexpr zwp_relative_pointer_v1_listener relativeListener = {relativeMotion};
    static constexpr wl_keyboard_listener keyboardListener = {keymap, keyEnter, keyLeave, key, modifiers, repeatInfo};
    static constexpr zxdg_output_v1_listener outputListener = {logicalPosition, logicalSize, outputDone, outputName,
                                                               outputDescription};
};

// Null when there is no display, a required global is missing or the shared memory fails. wl_ and
// its display are set before those checks, so that an early return lets the destructor take down
// whatever exists by then.
std::unique_ptr<LayerClock> LayerClock::open() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return nullptr;
    std::unique_ptr<LayerClock> c(new LayerClock());
    c->wl_ = std::make_unique<Wl>();
    Wl& w = *c->wl_;
    w.display = display;
    w.registry = wl_display_get_registry(display);
    wl_registry_add_listener(w.registry, &LayerEvents::registryListener, c.get());
    // Waits until the registry has named its globals; without it the check below would find
    // nothing bound.
    wl_display_roundtrip(display);
    if (w.compositor == nullptr || w.shm == nullptr || w.layerShell == nullptr) return nullptr;
    if (w.seat != nullptr) wl_seat_add_listener(w.seat, &LayerEvents::seatListener, c.get());

    // One pool for the buffers; the last one stays clear.
    const int fd = memfd_create("tarnwell-face", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, kBufferBytes * kBuffers) != 0) {
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    w.pixels = mmap(nullptr, kBufferBytes * kBuffers, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (w.pixels == MAP_FAILED) {
        // MAP_FAILED is not null, and the destructor unmaps any pointer that is not null.
        w.pixels = nullptr;
        ::close(fd);
        return nullptr;
    }
    std::memset(w.pixels, 0, kBufferBytes * kBuffers);
    // The pool and the mapping each keep the memory alive by themselves, so the descriptor can be
    // closed right after.
    w.pool = wl_shm_create_pool(w.shm, fd, kBufferBytes * kBuffers);
    ::close(fd);
    wl_display_roundtrip(display);  // the outputs' scales and places
    // No real scale is 0 (layerScale gives at least 1), so rescale cannot take its early return
    // and makes the buffers even at scale 1. makeSurface and the first commit count on them.
    c->scale_ = 0;
    c->rescale();

    c->makeSurface(nullptr);  // at (0, 0), on the compositor's choice until a place is asked

    // Qt's event loop watches the connection's socket from here on. The lambda takes the plain
    // pointer because `c` is moved to the caller while the object stays where it is; the clock
    // owns the notifier, so the callback cannot outlive it.
    c->notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
    LayerClock* raw = c.get();
    QObject::connect(c->notifier_.get(), &QSocketNotifier::activated, [raw] { raw->dispatch(); });
    wl_display_flush(display);
    return c;
}

namespace {

// A surface of the compositor, as its version has it; the clock's own (listener given) hears of
// its outputs and preferred scale.
wl_surface* newSurface(wl_compositor* compositor, uint32_t version, LayerClock* clock = nullptr) {
    auto* proxy = reinterpret_cast<wl_proxy*>(compositor);
    // Up to version 5 the generated call knows the whole interface.
    if (version < 6) {
        wl_surface* s = wl_compositor_create_surface(compositor);
        if (clock) wl_surface_add_listener(s, &LayerEvents::surfaceListener, clock);
        return s;
    }
    // The same request, sent by hand, so that the new proxy gets the version 6 interface from
    // above; the null stands in the place of the new object's id. Without a listener, as for the
    // shield, libwayland drops the surface's events.
    auto* s = reinterpret_cast<wl_surface*>(wl_proxy_marshal_flags(
        proxy, WL_COMPOSITOR_CREATE_SURFACE, surfaceV6Interface(), wl_proxy_get_version(proxy), 0, nullptr));
    if (clock)
        wl_proxy_add_listener(
            reinterpret_cast<wl_proxy*>(s),
            reinterpret_cast<void (**)(void)>(const_cast<SurfaceV6Listener*>(&LayerEvents::surfaceV6Listener)), clock);
    return s;
}

}  // namespace

// Replaces the surface by one on `output` (null lets the compositor choose). What hangs on the old
// surface is destroyed before it, as the protocols ask. Nothing is drawn here: image_, disc_ and
// the hidden state stay in the clock, and the first configure commits them to the new surface.
void LayerClock::makeSurface(wl_output* output) {
    Wl& w = *wl_;
    if (w.layer) zwlr_layer_surface_v1_destroy(w.layer);
    if (w.viewport) wp_viewport_destroy(w.viewport);
    if (w.fractional) wp_fractional_scale_v1_destroy(w.fractional);
    w.viewport = nullptr;
    w.fractional = nullptr;
    if (w.surface) wl_surface_destroy(w.surface);
    configured_ = false;
    w.surfaceOutput = output;
    w.origin = QPoint();
    for (const Output& o : w.outputs)
        if (o.output == output) w.origin = o.area.topLeft();
    // The old surface is gone and will send no leave events, so its outputs are forgotten here.
    w.entered.clear();
    w.surface = newSurface(w.compositor, w.compositorVersion, this);
    // Both are needed: one tells the fraction, the other shows a buffer of any size as 88 x 88.
    // The viewport's being there is what rescale takes as fractional scaling.
    if (w.fractionalManager != nullptr && w.viewporter != nullptr) {
        w.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(w.fractionalManager, w.surface);
        wp_fractional_scale_v1_add_listener(w.fractional, &LayerEvents::fractionalListener, this);
        w.viewport = wp_viewporter_get_viewport(w.viewporter, w.surface);
    }
    w.layer = zwlr_layer_shell_v1_get_layer_surface(w.layerShell, w.surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
                                                    "tarnwell");
    zwlr_layer_surface_v1_add_listener(w.layer, &LayerEvents::layerListener, this);
    zwlr_layer_surface_v1_set_size(w.layer, kSize, kSize);
    zwlr_layer_surface_v1_set_anchor(w.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(w.layer, -1);  // the place counts from the output's edge
    // Never the keyboard: the clock takes no focus (so it never learns of Ctrl).
    zwlr_layer_surface_v1_set_keyboard_interactivity(w.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // Margins are top, right, bottom, left and count from the output's own corner: place (2000,
    // 50) on an output that begins at (1920, 0) gives left 80 and top 50.
    zwlr_layer_surface_v1_set_margin(w.layer, y_ - w.origin.y(), 0, 0, x_ - w.origin.x());
    wl_surface_commit(w.surface);  // no buffer yet: the compositor answers with a configure
    wl_display_flush(w.display);
}

void LayerClock::placeSurface() {
    Wl& w = *wl_;
    std::vector<QRect> areas;
    for (const Output& o : w.outputs) areas.push_back(o.area);
    const int i = outputFor(areas, QPoint(x_, y_));
    wl_output* output = i >= 0 ? w.outputs[static_cast<size_t>(i)].output : nullptr;
    // A surface made anew would lose the pointer that drags it: it changes outputs once the
    // button is up, and goes past its output's edge meanwhile (hidden under the pointer).
    if (w.remake || (output != w.surfaceOutput && !leftDown_)) {
        // Cleared first, so that one closing leads to one new surface.
        w.remake = false;
        makeSurface(output);
        return;
    }
    // During a drag off the output the margin can be negative: x = 1900 with the origin at 1920
    // gives -20. The margin is pending state and takes effect with the next commit of the surface.
    zwlr_layer_surface_v1_set_margin(w.layer, y_ - w.origin.y(), 0, 0, x_ - w.origin.x());
    commit();
}

// Called again whenever a menu opens, moves or closes. An existing shield just gets a new input
// region; the first call makes the surface, and its picture waits for the configure. The holes are
// places in the layout.
void LayerClock::shield(const std::vector<QRect>& holes) {
    Wl& w = *wl_;
    holes_ = holes;
    if (w.shield != nullptr) return commitShield();
    w.shield = newSurface(w.compositor, w.compositorVersion);
    w.shieldLayer = zwlr_layer_shell_v1_get_layer_surface(w.layerShell, w.shield, w.surfaceOutput,
                                                          ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tarnwell-menu");
    zwlr_layer_surface_v1_add_listener(w.shieldLayer, &LayerEvents::shieldListener, this);
    zwlr_layer_surface_v1_set_anchor(w.shieldLayer,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(w.shieldLayer, 0, 0);  // the whole output
    zwlr_layer_surface_v1_set_exclusive_zone(w.shieldLayer, -1);
    // Brings Escape to the key handler, since the clock's own surface takes no keys.
    zwlr_layer_surface_v1_set_keyboard_interactivity(w.shieldLayer,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // Forgets the size of an earlier shield, so that commitShield waits for this one's configure.
    shieldW_ = shieldH_ = 0;
    wl_surface_commit(w.shield);
    wl_display_flush(w.display);
}

void LayerClock::commitShield() {
    Wl& w = *wl_;
    if (w.shield == nullptr || shieldW_ <= 0 || shieldH_ <= 0) return;
    // Four bytes a pixel: an output of 1920 x 1080 needs 8294400 bytes.
    const size_t bytes = static_cast<size_t>(shieldW_) * static_cast<size_t>(shieldH_) * 4;
    if (w.shieldBuffer == nullptr || bytes != w.shieldBytes) {
        if (w.shieldBuffer) wl_buffer_destroy(w.shieldBuffer);
        if (w.shieldPixels) munmap(w.shieldPixels, w.shieldBytes);
        // Set to null at once: if making the new memory fails below, nothing points at what is
        // gone, and the next call tries again.
        w.shieldBuffer = nullptr;
        w.shieldPixels = nullptr;
        const int fd = memfd_create("tarnwell-menu", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            if (fd >= 0) ::close(fd);
            return;
        }
        w.shieldPixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (w.shieldPixels == MAP_FAILED) {
            w.shieldPixels = nullptr;
            ::close(fd);
            return;
        }
        std::memset(w.shieldPixels, 0, bytes);  // clear: it shows nothing
        wl_shm_pool* pool = wl_shm_create_pool(w.shm, fd, static_cast<int32_t>(bytes));
        w.shieldBuffer = wl_shm_pool_create_buffer(pool, 0, shieldW_, shieldH_, shieldW_ * 4, WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
        ::close(fd);
        w.shieldBytes = bytes;
    }
    // The shield takes presses anywhere on the output except in the holes, where they fall through
    // to the menus. Holes are moved from the layout to the output: x = 2000 with the origin at
    // 1920 becomes 80. The compositor copies the region, so it is destroyed straight away.
    wl_region* region = wl_compositor_create_region(w.compositor);
    wl_region_add(region, 0, 0, shieldW_, shieldH_);
    for (const QRect& hole : holes_)
        wl_region_subtract(region, hole.x() - w.origin.x(), hole.y() - w.origin.y(), hole.width(), hole.height());
    wl_surface_set_input_region(w.shield, region);
    wl_region_destroy(region);
    wl_surface_attach(w.shield, w.shieldBuffer, 0, 0);
    wl_surface_damage(w.shield, 0, 0, shieldW_, shieldH_);
    wl_surface_commit(w.shield);
    wl_display_flush(w.display);
}

// Works without a shield too, as from the destructor, or when the compositor closed it before the
// menu did: each object is tested and then set to null, so a second call does nothing.
void LayerClock::unshield() {
    Wl& w = *wl_;
    // A destroyed surface must not stay noted as the one under the pointer, for a later surface
    // may get the same address.
    if (w.pointerOn == w.shield) w.pointerOn = nullptr;
    if (w.shieldLayer) zwlr_layer_surface_v1_destroy(w.shieldLayer);
    if (w.shield) wl_surface_destroy(w.shield);
    if (w.shieldBuffer) wl_buffer_destroy(w.shieldBuffer);
    if (w.shieldPixels) munmap(w.shieldPixels, w.shieldBytes);
    w.shieldLayer = nullptr;
    w.shield = nullptr;
    w.shieldBuffer = nullptr;
    w.shieldPixels = nullptr;
    w.shieldBytes = 0;
    wl_display_flush(w.display);
}

LayerClock::~LayerClock() {
    if (!wl_) return;
    Wl& w = *wl_;
    // First of all, so that no event is dispatched into a clock half taken down. Then objects go
    // before what they were made from, and the connection last.
    notifier_.reset();
    unshield();
    if (w.layer) zwlr_layer_surface_v1_destroy(w.layer);
    if (w.viewport) wp_viewport_destroy(w.viewport);
    if (w.fractional) wp_fractional_scale_v1_destroy(w.fractional);
    if (w.surface) wl_surface_destroy(w.surface);
    if (w.viewporter) wp_viewporter_destroy(w.viewporter);
    if (w.fractionalManager) wp_fractional_scale_manager_v1_destroy(w.fractionalManager);
    for (wl_buffer* b : w.buffers)
        if (b) wl_buffer_destroy(b);
    if (w.pool) wl_shm_pool_destroy(w.pool);
    if (w.pixels) munmap(w.pixels, kBufferBytes * kBuffers);
    if (w.relative) zwp_relative_pointer_v1_destroy(w.relative);
    if (wl_pointer* p = w.pointer.take()) wl_pointer_destroy(p);
    if (wl_keyboard* k = w.keyboard.take()) wl_keyboard_destroy(k);
    for (Output& o : w.outputs) {
        if (o.xdg) zxdg_output_v1_destroy(o.xdg);
        wl_output_destroy(o.output);
    }
    if (w.outputManager) zxdg_output_manager_v1_destroy(w.outputManager);
    if (w.display) {
        wl_display_flush(w.display);
        wl_display_disconnect(w.display);
    }
}

// Called when the socket has something to read; the handlers run inside wl_display_dispatch. After
// an error the notifier is switched off, or the dead socket would wake the event loop again and
// again. A surface to be remade is replaced after the handlers are done, since that destroys
// objects they may be working on. The flush sends whatever requests were made meanwhile.
void LayerClock::dispatch() {
    Wl& w = *wl_;
    if (wl_display_dispatch(w.display) < 0) notifier_->setEnabled(false);  // the compositor went away
    if (w.remake) placeSurface();
    wl_display_flush(w.display);
}

// x_ and y_ are the asked place from now on; appliedX_ and appliedY_ follow when the compositor
// answers the sync. The sync must be sent after placeSurface, or its answer would say nothing
// about the new margin.
void LayerClock::setPlace(int x, int y) {
    x_ = x;
    y_ = y;
    placeSurface();
    placesInFlight_.emplace_back(x, y);
    wl_callback_add_listener(wl_display_sync(wl_->display), &LayerEvents::placedListener, this);
    wl_display_flush(wl_->display);
}

void LayerClock::setDisc(const std::vector<QRect>& spans) {
    disc_ = spans;
    commit();
}

// An image set while hidden is kept and drawn when the clock shows again.
void LayerClock::setImage(const QImage& image) {
    image_ = image;
    if (!hidden_) commit();
}

// Hiding swaps in the clear buffer and leaves the surface mapped. With keepInput the disc goes on
// taking the pointer, so its leaving is still reported; without it, presses pass through to what
// is below.
void LayerClock::setHidden(bool hidden, bool keepInput) {
    if (hidden_ == hidden && keepInput_ == keepInput) return;
    hidden_ = hidden;
    keepInput_ = keepInput;
    commit();
}

void LayerClock::rescale() {
    Wl& w = *wl_;
    // The largest scale of the outputs the surface is on; before it is on one, the first output's.
    int outputs = 0;
    for (const auto& o : w.outputs)
        if (std::find(w.entered.begin(), w.entered.end(), o.output) != w.entered.end())
            outputs = std::max(outputs, o.scale);
    // On no output yet, or on none at all (scale 1).
    if (outputs == 0) outputs = w.outputs.empty() ? 1 : w.outputs.front().scale;
    const double scale = layerScale(w.viewport != nullptr, w.preferred120, w.preferredBuffer, outputs);
    if (scale == scale_) return;
    scale_ = scale;
    const int size = layerBufferSize(scale_);
    // Buffers have a fixed size, so a new scale needs new ones, laid over the same slots of the
    // pool: the second begins at byte 278784 whatever the size.
    for (int i = 0; i < kBuffers; ++i) {
        if (w.buffers[i]) wl_buffer_destroy(w.buffers[i]);
        w.buffers[i] =
            wl_shm_pool_create_buffer(w.pool, i * kBufferBytes, size, size, size * 4, WL_SHM_FORMAT_ARGB8888);
    }
    std::memset(static_cast<uint8_t*>(w.pixels) + (kBuffers - 1) * kBufferBytes, 0, kBufferBytes);
    if (onScale) onScale();  // the face comes at the new size
}

// Sends the full state each time (picture, scale, input region), so callers just change a member
// and call it. Before the configure it does nothing, and nothing is lost, as the configure handler
// calls it again.
void LayerClock::commit() {
    Wl& w = *wl_;
    if (!configured_) return;
    const int size = layerBufferSize(scale_), stride = size * 4;
    wl_buffer* buffer = w.buffers[kBuffers - 1];  // shows nothing
    // After a change of scale the old image no longer fits: going from 1 to 1.5 the size is 132
    // while the image still has 88. The clear buffer is shown until setImage brings the new face.
    if (!hidden_ && image_.width() == size && image_.height() == size) {
        const int i = w.nextFace;
        // The next face goes into the other slot, so the one handed over last is not written to
        // while the compositor may still read it.
        w.nextFace = 1 - w.nextFace;
        auto* to = static_cast<uint8_t*>(w.pixels) + i * kBufferBytes;
        // Copied row by row, since a QImage's rows may be laid out differently from the buffer's.
        // A row is size x 4 bytes, 352 at scale 1, so the image must have 32 bits a pixel.
        for (int y = 0; y < size; ++y) std::memcpy(to + y * stride, image_.constScanLine(y), stride);
        buffer = w.buffers[i];
    }
    if (w.viewport != nullptr) {
        // The buffer as it stands, shown as the surface's 88 x 88 pixels.
        wl_surface_set_buffer_scale(w.surface, 1);
        wp_viewport_set_destination(w.viewport, kSize, kSize);
    } else {
        // Without a viewport the scale is a whole number, so the cast loses nothing: a buffer of
        // 176 at scale 2 covers 88 surface pixels.
        wl_surface_set_buffer_scale(w.surface, static_cast<int32_t>(scale_));
    }
    // Left empty when hidden without keepInput. An empty region takes no input, whereas setting
    // none would make the whole square take it.
    wl_region* region = wl_compositor_create_region(w.compositor);
    if (!hidden_ || keepInput_)
        for (const QRect& r : disc_) wl_region_add(region, r.x(), r.y(), r.width(), r.height());
    wl_surface_set_input_region(w.surface, region);
    wl_region_destroy(region);
    wl_surface_attach(w.surface, buffer, 0, 0);
    // Damage is given in surface pixels, so it is 88 x 88 whatever the buffer's size.
    wl_surface_damage(w.surface, 0, 0, kSize, kSize);
    wl_surface_commit(w.surface);
    wl_display_flush(w.display);
}

}  // namespace tw::qt
