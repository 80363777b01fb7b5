// The icon for desktop themes: the same geometry as icon 101, drawn anti-aliased at any size
// in full greys with alpha, and written as a PNG (8-bit RGBA, zlib-compressed rows).
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "art.h"

namespace artgen {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

std::vector<uint8_t> iconRgba(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    const double scale = 32.0 / size;  // icon 101's pixels per pixel of this size
    const int n = std::max(4, static_cast<int>(std::ceil(8 * scale)));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            double sum = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    // In icon 101's coordinates, whose pixel centres are whole numbers.
                    const double px = (x + (i + 0.5) / n) * scale - 0.5;
                    const double py = (y + (j + 0.5) / n) * scale - 0.5;
                    if (!iconInside(px, py)) continue;
                    ++hits;
                    sum += toLinear(iconAt(px, py));
                }
            }
            if (hits == 0) continue;
            const auto grey = static_cast<uint8_t>(std::lround(std::clamp(toSrgb(sum / hits), 0.0, 255.0)));
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = static_cast<uint8_t>(std::lround(255.0 * hits / (n * n)));
        }
    }
    return rgba;
}

std::vector<uint8_t> pngFile(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);  // no filter
        const auto* row = &rgba[static_cast<size_t>(y) * width * 4];
        rows.insert(rows.end(), row, row + static_cast<size_t>(width) * 4);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packedSize);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace artgen
