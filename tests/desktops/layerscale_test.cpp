// The layer surface against a compositor of this test's own (libwayland-server on a socket of
// its own, on a thread of its own) that offers wl_compositor version 6, which the libwayland
// here describes only up to version 5: the surface takes the compositor's preferred buffer scale
// (wl_surface.preferred_buffer_scale, an event that version 5 does not have) over its output's,
// and draws its buffer at that scale.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <wayland-server.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

// The protocol names a request's argument "namespace".
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-server-protocol.h"
#undef namespace

#include "platform/qt/wayland/layershell.h"

namespace tw::qt {
namespace {

// wl_surface and wl_compositor as of version 6 on the compositor's side: libwayland-server's
// version 5 descriptions with preferred_buffer_scale and preferred_buffer_transform after enter
// and leave.
const wl_interface* surfaceV6() {
    // These tables are static because libwayland keeps pointers to them for as long as resources
    // use them.
    static const wl_interface* const output[] = {&wl_output_interface};
    static const wl_interface* const none[] = {nullptr};
    // In a signature, o is an object and i and u are integers, and a leading 6 is the version that
    // added the event. The type list has one entry for each argument, null for plain integers. An
    // event's position here is its number on the wire, so preferred_buffer_scale is 2.
    static const wl_message events[] = {{"enter", "o", const_cast<const wl_interface**>(output)},
                                        {"leave", "o", const_cast<const wl_interface**>(output)},
                                        {"preferred_buffer_scale", "6i", const_cast<const wl_interface**>(none)},
                                        {"preferred_buffer_transform", "6u", const_cast<const wl_interface**>(none)}};
    // The requests come unchanged from the library's own description; only the version and the
    // event list differ.
    static const wl_interface surface = {
        "wl_surface", 6, wl_surface_interface.method_count, wl_surface_interface.methods, 4, events};
    return &surface;
}
// A compositor description of its own is needed because create_surface names the type of the
// object it makes, and that has to be the version 6 surface.
const wl_interface* compositorV6() {
    static const wl_interface* const types[] = {surfaceV6(), &wl_region_interface};
    static const wl_message requests[] = {{"create_surface", "n", const_cast<const wl_interface**>(&types[0])},
                                          {"create_region", "n", const_cast<const wl_interface**>(&types[1])}};
    static const wl_interface compositor = {"wl_compositor", 6, 2, requests, 0, nullptr};
    return &compositor;
}

// What the compositor saw of the clock's surface (read by the test under the lock).
struct Seen {
    // The compositor's thread writes while the test reads, so commit, bufferScale and the test's
    // checks take this lock.
    std::mutex lock;
    int bufferScale = 0;            // the last set_buffer_scale
    int bufferWidth = 0;            // the width of the last buffer committed
    int commits = 0;                // commits with a buffer
    int preferredSent = 0;          // the preferred buffer scale sent (0: not yet)
    wl_resource* buffer = nullptr;  // attached, not committed yet
};

// The constructor publishes the globals and starts the event loop on a thread, and from then on
// the static handlers run there. Each handler finds its compositor through the resource's user
// data.
struct Compositor {
    wl_display* display = wl_display_create();
    Seen seen;
    std::thread thread;
    int preferred = 2;  // sent at the first commit with a buffer

    // This works only for resources that were given the compositor as user data; layer surfaces
    // are given none.
    static Compositor& of(wl_resource* r) { return *static_cast<Compositor*>(wl_resource_get_user_data(r)); }
    static void destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

    // wl_surface: the buffer and its scale recorded; the preferred scale sent once a buffer shows.
    static void attach(wl_client*, wl_resource* r, wl_resource* buffer, int32_t, int32_t) {
        of(r).seen.buffer = buffer;
    }
    static void ignoreRect(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
    // The callback is answered at once, so a client that waits for a frame before drawing again is
    // never held up.
    static void frame(wl_client* client, wl_resource* r, uint32_t id) {
        wl_resource* done = wl_resource_create(client, &wl_callback_interface, 1, id);
        wl_callback_send_done(done, 0);
        wl_resource_destroy(done);
        (void)r;
    }
    static void ignoreRegion(wl_client*, wl_resource*, wl_resource*) {}
    // Only a commit with a buffer counts. The first one makes the compositor send its preferred
    // scale, so the client has already drawn at the output's scale when the new one arrives.
    static void commit(wl_client*, wl_resource* r) {
        Compositor& c = of(r);
        const std::lock_guard<std::mutex> hold(c.seen.lock);
        // A layer surface is first committed without a buffer to ask for its configure, and that
        // commit must not count as a drawing.
        if (c.seen.buffer == nullptr) return;
        // The lookup gives null for a buffer that is not shared memory, and the width then stays
        // as it was.
        if (wl_shm_buffer* shm = wl_shm_buffer_get(c.seen.buffer)) c.seen.bufferWidth = wl_shm_buffer_get_width(shm);
        // Releasing the buffer at once lets the client use it again; the width has been read by
        // then.
        wl_buffer_send_release(c.seen.buffer);
        c.seen.buffer = nullptr;
        ++c.seen.commits;
        if (c.seen.preferredSent == 0) {
            c.seen.preferredSent = c.preferred;
            // The event is posted by its number, 2 in the table above, because the library's
            // version 5 header has no function for it.
            wl_resource_post_event(r, 2, c.preferred);  // preferred_buffer_scale
        }
    }
    static void ignoreInt(wl_client*, wl_resource*, int32_t) {}
    static void bufferScale(wl_client*, wl_resource* r, int32_t scale) {
        const std::lock_guard<std::mutex> hold(of(r).seen.lock);
        of(r).seen.bufferScale = scale;
    }
    static void ignoreOffset(wl_client*, wl_resource*, int32_t, int32_t) {}
    // The entries are matched by position, so they must follow the protocol's request order.
    // Handlers with the same parameters are shared: ignoreRect serves both kinds of damage, and
    // ignoreRegion the opaque and the input region.
    static constexpr struct wl_surface_interface surfaceImpl = {destroy,      attach,       ignoreRect,  frame,
                                                                ignoreRegion, ignoreRegion, commit,      ignoreInt,
                                                                bufferScale,  ignoreRect,   ignoreOffset};

    static void regionAdd(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
    static constexpr struct wl_region_interface regionImpl = {destroy, regionAdd, regionAdd};

    static void createSurface(wl_client* client, wl_resource* r, uint32_t id) {
        // The surface takes the version the client bound for the compositor, so a client that
        // bound version 6 may be sent the version 6 events.
        wl_resource* s = wl_resource_create(client, surfaceV6(), wl_resource_get_version(r), id);
        wl_resource_set_implementation(s, &surfaceImpl, &of(r), nullptr);
    }
    static void createRegion(wl_client* client, wl_resource* r, uint32_t id) {
        wl_resource* region = wl_resource_create(client, &wl_region_interface, 1, id);
        wl_resource_set_implementation(region, &regionImpl, &of(r), nullptr);
    }
    static constexpr struct wl_compositor_interface compositorImpl = {createSurface, createRegion};
    // The data pointer is the compositor passed to wl_global_create; storing it as user data is
    // what lets of find it again.
    static void bindCompositor(wl_client* client, void* data, uint32_t version, uint32_t id) {
        wl_resource* r = wl_resource_create(client, compositorV6(), static_cast<int>(version), id);
        wl_resource_set_implementation(r, &compositorImpl, data, nullptr);
    }

    // The layer shell: every layer surface configured at once at its asked size.
    static void setSize(wl_client*, wl_resource*, uint32_t, uint32_t) {}
    static void setUint(wl_client*, wl_resource*, uint32_t) {}
    static void setInt(wl_client*, wl_resource*, int32_t) {}
    static void setMargin(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
    static void getPopup(wl_client*, wl_resource*, wl_resource*) {}
    static void ackConfigure(wl_client*, wl_resource*, uint32_t) {}
    // The order again follows the protocol: setUint stands for the anchor, the keyboard setting
    // and the layer, and setInt for the exclusive zone.
    static constexpr struct zwlr_layer_surface_v1_interface layerImpl = {
        setSize, setUint, setInt, setMargin, setUint, getPopup, ackConfigure, destroy, setUint};
    static void getLayerSurface(wl_client* client, wl_resource* r, uint32_t id, wl_resource*, wl_resource*, uint32_t,
                                const char*) {
        wl_resource* layer =
            wl_resource_create(client, &zwlr_layer_surface_v1_interface, wl_resource_get_version(r), id);
        // No user data is set, so the handlers of a layer surface must not call of; none of them
        // does.
        wl_resource_set_implementation(layer, &layerImpl, nullptr, nullptr);
        // The configure goes out as soon as the layer surface exists, with serial 1 and a size of
        // 88 by 88.
        zwlr_layer_surface_v1_send_configure(layer, 1, 88, 88);
    }
    static constexpr struct zwlr_layer_shell_v1_interface shellImpl = {getLayerSurface, destroy};
    static void bindShell(wl_client* client, void* data, uint32_t version, uint32_t id) {
        wl_resource* r = wl_resource_create(client, &zwlr_layer_shell_v1_interface, static_cast<int>(version), id);
        wl_resource_set_implementation(r, &shellImpl, data, nullptr);
    }

    // An output of scale 1: the guess the preferred buffer scale overrides.
    static void bindOutput(wl_client* client, void*, uint32_t version, uint32_t id) {
        wl_resource* r = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
        wl_output_send_geometry(r, 0, 0, 300, 200, 0, "", "", 0);
        wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT, 1024, 768, 60000);
        // Scale and done exist only from version 2 of wl_output, so a client bound to version 1
        // must not be sent them.
        if (version >= 2) wl_output_send_scale(r, 1);
        if (version >= 2) wl_output_send_done(r);
    }

    // The globals and the socket are set up before the thread starts, so the loop never runs on a
    // half-built display and a client can connect as soon as the constructor returns.
    explicit Compositor(const char* socket) {
        wl_global_create(display, compositorV6(), 6, this, bindCompositor);
        wl_global_create(display, &zwlr_layer_shell_v1_interface, 3, this, bindShell);
        wl_global_create(display, &wl_output_interface, 2, this, bindOutput);
        wl_display_init_shm(display);
        wl_display_add_socket(display, socket);
        thread = std::thread([this] { wl_display_run(display); });
    }
    // Terminating ends wl_display_run, which lets the join return. The clients and the display are
    // destroyed only after that, when no handler can still be running.
    ~Compositor() {
        wl_display_terminate(display);
        thread.join();
        wl_display_destroy_clients(display);
        wl_display_destroy(display);
    }
};

// Qt events are processed between checks, since the clock takes in the compositor's events on this
// thread. A condition that stays false ends the wait after ten seconds instead of hanging the
// test.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(LayerScaleCompositor, ThePreferredBufferScaleOfVersionSixOverTheOutputs) {
    // The process id in the name keeps runs at the same time from sharing a socket folder.
    const auto runtime = std::filesystem::temp_directory_path() / ("tarnwell-wl-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    // Both variables must be set before the clock opens its connection, because libwayland builds
    // the socket path from them.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "tarnwell-test", 1);
    int argc = 1;
    char name[] = "layerscale_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    {
        // Declared before the clock, the compositor is destroyed after it, so the clock can still
        // close its connection to a running server.
        Compositor compositor("tarnwell-test");
        std::unique_ptr<LayerClock> clock = LayerClock::open();
        ASSERT_TRUE(clock);
        EXPECT_EQ(clock->scale(), 1) << "the output's scale until the compositor prefers one";
        int rescaled = 0;
        // The clock reports a new scale and leaves the drawing to its owner. At scale 2 the face
        // is 88 * 2 = 176 pixels wide, the width awaited below.
        clock->onScale = [&] {
            ++rescaled;
            const int size = layerBufferSize(clock->scale());
            QImage face(size, size, QImage::Format_ARGB32_Premultiplied);
            face.fill(0xff202020);
            clock->setImage(face);
        };
        QImage face(88, 88, QImage::Format_ARGB32_Premultiplied);
        face.fill(0xff202020);
        // This first image causes the commit that the compositor answers with its preferred scale
        // of 2.
        clock->setImage(face);
        ASSERT_TRUE(eventually([&] { return clock->scale() == 2; })) << "the preferred buffer scale not taken";
        EXPECT_EQ(rescaled, 1);
        ASSERT_TRUE(eventually([&] {
            const std::lock_guard<std::mutex> hold(compositor.seen.lock);
            // Two commits are needed: the first at 88 pixels, then the one redrawn at the new
            // scale.
            return compositor.seen.commits >= 2 && compositor.seen.bufferWidth == 176;
        })) << "no buffer of 176 pixels";
        // Declared last in the block, the lock is released before the clock and the compositor are
        // destroyed; the server thread could otherwise wait on it while being joined.
        const std::lock_guard<std::mutex> hold(compositor.seen.lock);
        EXPECT_EQ(compositor.seen.bufferScale, 2);
    }
    // The folder goes only after the block has ended, since the compositor's socket lives in it
    // until then.
    std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace tw::qt
