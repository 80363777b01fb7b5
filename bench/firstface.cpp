// tarnwell-firstface: starts a program and measures, from outside, how long it takes until its
// window shows its first face. It is bench/compare's stopwatch, the same for every program.
//
//   tarnwell-firstface [--settle MS] [--timeout MS] [--match FRACTION] [--dump DIR] -- PROGRAM [ARGS...]
//
// The method: the clock starts just before the fork. Every millisecond the window manager's
// client list (_NET_CLIENT_LIST) is read until a new top-level window appears; from then on
// the window's map state is read, and once it is viewable its pixels are read back with
// GetImage, keeping each frame that differs from the one before. Sampling stops `settle` ms
// after the window became viewable; the last frame is taken as the settled face, and the first
// face is the first frame whose pixels equal the settled face's in at least FRACTION of the
// window (default 0.9, so a second hand that moved meanwhile does not matter, while an unpainted
// window, a plain background or a half-drawn face does not count). Resolution: the poll period
// (1 ms) plus one GetImage round trip (well under 1 ms for 88 x 88 on a local server).
//
// Prints one line: pid=... window=0x... size=WxH listed_ms=... mapped_ms=... first_face_ms=...
// frames=N, and leaves the program running (its pid is on the line), its stdout going to our stderr. Exits 1 when the
// program ended or no window was seen in time; first_face_ms=-1 when no frame matched.
#include <xcb/xcb.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void sleepMs(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

int usage(const char* why) {
    std::fprintf(stderr,
                 "tarnwell-firstface: %s\nusage: tarnwell-firstface [--settle MS] [--timeout MS] [--match FRACTION] "
                 "[--dump DIR] -- PROGRAM [ARGS...]\n",
                 why);
    return 2;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

std::vector<xcb_window_t> clientList(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list) {
    std::vector<xcb_window_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (r && r->format == 32) {
        const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        out.assign(w, w + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

struct Frame {
    double ms;                     // when its pixels were read, from the start
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row-major
};

// The window's pixels, or an empty vector when it cannot be read (not viewable, gone, another depth).
std::vector<uint32_t> readPixels(xcb_connection_t* c, xcb_window_t w, uint16_t width, uint16_t height) {
    std::vector<uint32_t> out;
    xcb_generic_error_t* err = nullptr;
    xcb_get_image_reply_t* r =
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), &err);
    std::free(err);
    if (!r) return out;
    const size_t n = size_t{width} * height;
    if (static_cast<size_t>(xcb_get_image_data_length(r)) >= n * 4) {
        const uint8_t* d = xcb_get_image_data(r);
        out.resize(n);
        for (size_t i = 0; i < n; ++i) {
            uint32_t v = 0;
            std::memcpy(&v, d + 4 * i, 4);
            out[i] = v & 0x00FFFFFFu;
        }
    }
    std::free(r);
    return out;
}

double sameFraction(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
    return static_cast<double>(same) / static_cast<double>(a.size());
}

void dump(const std::string& dir, size_t index, const Frame& f, uint16_t width, uint16_t height) {
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%03zu-%07.1fms.ppm", index, f.ms);
    FILE* out = std::fopen((dir + name).c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P6\n%u %u\n255\n", unsigned{width}, unsigned{height});
    for (uint32_t p : f.pixels) {
        const unsigned char rgbBytes[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                           static_cast<unsigned char>(p)};
        std::fwrite(rgbBytes, 1, 3, out);
    }
    std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    long settle = 3000, timeout = 20000;
    double match = 0.9;
    std::string dumpDir;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) return usage(("missing value after " + a).c_str());
        if (a == "--settle") settle = std::atol(argv[++i]);
        else if (a == "--timeout") timeout = std::atol(argv[++i]);
        else if (a == "--match") match = std::atof(argv[++i]);
        else if (a == "--dump") dumpDir = argv[++i];
        else return usage(("unknown argument '" + a + "'").c_str());
    }
    if (i >= argc) return usage("no program given");

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tarnwell-firstface: cannot open the X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t listAtom = atom(c, "_NET_CLIENT_LIST");
    const std::vector<xcb_window_t> before = clientList(c, root, listAtom);

    const double t0 = nowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("tarnwell-firstface: fork");
        return 1;
    }
    if (pid == 0) {
        close(xcb_get_file_descriptor(c));
        // Our stdout carries the one result line and ends when we do; the program outlives us.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[i], argv + i);
        std::fprintf(stderr, "tarnwell-firstface: cannot run %s: %s\n", argv[i], std::strerror(errno));
        _exit(127);
    }

    xcb_window_t win = 0;
    uint16_t width = 0, height = 0;
    double listedMs = -1, mappedMs = -1;
    std::vector<Frame> frames;
    for (;;) {
        const double t = nowMs() - t0;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "tarnwell-firstface: %s ended (status %d) after %.0f ms\n", argv[i], status, t);
            return 1;
        }
        if (mappedMs >= 0 ? t > mappedMs + static_cast<double>(settle) : t > static_cast<double>(timeout)) break;
        if (win == 0) {
            for (xcb_window_t w : clientList(c, root, listAtom)) {
                if (std::find(before.begin(), before.end(), w) != before.end()) continue;
                xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
                if (!g) continue;
                win = w, width = g->width, height = g->height, listedMs = t;
                std::free(g);
                break;
            }
        } else {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (viewable) {
                if (mappedMs < 0) {
                    mappedMs = t;
                    // The size may have changed between listing and mapping.
                    if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr)) {
                        width = g->width, height = g->height;
                        std::free(g);
                    }
                }
                std::vector<uint32_t> px = readPixels(c, win, width, height);
                const double at = nowMs() - t0;
                if (!px.empty() && (frames.empty() || frames.back().pixels != px))
                    frames.push_back({at, std::move(px)});
            }
        }
        sleepMs(1);
    }

    double firstFaceMs = -1;
    if (!frames.empty()) {
        const Frame& settled = frames.back();
        for (const Frame& f : frames) {
            if (sameFraction(f.pixels, settled.pixels) >= match) {
                firstFaceMs = f.ms;
                break;
            }
        }
    }
    if (!dumpDir.empty()) {
        mkdir(dumpDir.c_str(), 0755);
        for (size_t k = 0; k < frames.size(); ++k) dump(dumpDir, k, frames[k], width, height);
    }
    std::printf("pid=%d window=0x%x size=%ux%u listed_ms=%.1f mapped_ms=%.1f first_face_ms=%.1f frames=%zu\n",
                static_cast<int>(pid), win, unsigned{width}, unsigned{height}, listedMs, mappedMs, firstFaceMs,
                frames.size());
    std::fflush(stdout);
    xcb_disconnect(c);
    return win != 0 && mappedMs >= 0 ? 0 : 1;
}
