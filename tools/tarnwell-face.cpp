// tarnwell-face: renders the clock face for a given local date and time to an 86 x 86 PNG (at
// --scale s: the face of a screen at that scale, round(86 s) pixels), through the same startup
// sequence and face drawing as the program.
//   tarnwell-face --at 2026-12-20T10:10:30 [--seconds] [--scale 2] --out face.png
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/clock.h"
#include "platform/ini.h"
#include "platform/sim/sim.h"

namespace {

// The result is the exit status, so main can return it directly: 2 means bad arguments, while 1 is
// kept for a failed write.
int usage(const char* why) {
    std::fprintf(
        stderr,
        "tarnwell-face: %s\nusage: tarnwell-face --at YYYY-MM-DDTHH:MM:SS [--seconds] [--scale S] --out FILE.png\n",
        why);
    return 2;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Fills v in the order year, month, day, hour, minute, second. The values are usable only when the
// result is true, since the range checks run after v has been written.
bool parseAt(const char* text, int (&v)[6]) {
    char tail = 0;
    // %2d also matches a single digit, so the length check is what refuses 2026-1-20T10:10:30,
    // which has 18 characters. Adding a trailing x brings it to 19, but then tail is filled too
    // and the count is 7 instead of 6.
    if (std::strlen(text) != 19 ||
        std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it is used as an index into days.
    if (v[0] < 1601 || v[0] > 30827 || v[1] < 1 || v[1] > 12) return false;
    // The bool adds one day in a leap February: 29 for 2028, but 28 for 2100, which divides by 100
    // and not by 400.
    const int maxDay = days[v[1] - 1] + (v[1] == 2 && leap(v[0]));
    return v[2] >= 1 && v[2] <= maxDay && v[3] >= 0 && v[3] <= 23 && v[4] >= 0 && v[4] <= 59 && v[5] >= 0 && v[5] <= 59;
}

bool writePng(const std::string& path, const tw::Surface& s) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // A libpng error jumps back here with a nonzero value, which skips the block with ok still
    // false and goes on to the cleanup.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(s.width) * 3);
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                const uint32_t p = s.at(x, y);
                // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x336699 gives
                // 0x33, 0x66, 0x99. The casts drop any higher bits.
                row[3 * x] = static_cast<png_byte>(p >> 16);
                row[3 * x + 1] = static_cast<png_byte>(p >> 8);
                row[3 * x + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // Closing comes first so that it happens even when ok is false. It also flushes buffered data,
    // so a late write error still counts as failure.
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    const char* at = nullptr;
    const char* outPath = nullptr;
    bool seconds = false;
    double scale = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc) at = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) outPath = argv[++i];
        else if (std::strcmp(argv[i], "--seconds") == 0) seconds = true;
        else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            char* end = nullptr;
            scale = std::strtod(argv[++i], &end);
            // The negated range test also rejects NaN, and an empty value, which strtod reads as
            // 0.
            if (*end != '\0' || !(scale >= 1 && scale <= 4)) return usage("--scale takes a number from 1 to 4");
        } else return usage((std::string("unknown argument '") + argv[i] + "'").c_str());
    }
    if (!at || !outPath) return usage("--at and --out are required");
    int v[6];
    if (!parseAt(at, v)) return usage((std::string("not a valid local date and time: '") + at + "'").c_str());

    // The sim backend in a folder of its own: its settings file says whether the second hand is on.
    std::error_code ec;
    const auto folder = std::filesystem::temp_directory_path() / ("tarnwell-face-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder, ec);
    // Scale and settings are in place before the form is built and loaded, and the time is set
    // before the tick.
    tw::sim::SimPlatform platform(folder.string());
    platform.scale = scale;
    if (seconds) tw::ini::writeString("seh", "seh", "-1", platform.settingsFile());
    tw::Form1 form(platform);
    platform.attach(&form);
    platform.load();
    platform.setTime(v[0], v[1], v[2], v[3], v[4], v[5]);
    platform.tick();
    std::filesystem::remove_all(folder, ec);
    if (!writePng(outPath, form.surfaces().Picture1)) {
        std::fprintf(stderr, "tarnwell-face: cannot write '%s': %s\n", outPath, std::strerror(errno));
        return 1;
    }
    return 0;
}
