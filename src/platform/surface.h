// Surfaces: the persistent 32-bit images of the picture boxes, and the one software
// implementation of the block transfer and of painting with signed extents that every
// backend shares, so that faces are pixel-identical everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// Raster operations of the block transfer.
inline constexpr uint32_t kSRCCOPY = 0x00CC0020;
inline constexpr uint32_t kSRCAND = 0x008800C6;
inline constexpr uint32_t kSRCINVERT = 0x00660046;

// One pixel is 0x00RRGGBB; the top byte stays 0 through every operation below.
inline constexpr uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }

// The system's window background colour: the picture boxes' background, and what a backend
// paints behind the face.
inline constexpr uint32_t kBoxBackground = rgb(240, 240, 240);

struct Surface {
    std::string name;  // the picture box's name, for records and messages
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row-major, top row first

    Surface() = default;
    Surface(std::string n, int w, int h, uint32_t fill = 0);

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Changes the size, keeping the pixels that stay inside and filling new ones.
    void resize(int w, int h, uint32_t fill);
};

// BitBlt on surfaces: a w x h rectangle of src at (sx, sy) onto dst at (x, y) with SRCCOPY,
// SRCAND or SRCINVERT applied to every bit. Pixels whose source or destination falls outside
// its surface are skipped. Returns false for an unknown raster operation (nothing drawn).
bool blit(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, uint32_t rop);

// Paints the sw x sh rectangle of pic at (sx, sy) onto dst with a plain copy, the destination
// given by an origin and signed extents: a negative extent flips that axis, the origin then
// being the first destination pixel, which receives the source's first pixel. Extents must
// equal the source size in magnitude (no scaling). Clipped at dst's edges.
void paintPicture(Surface& dst, const Surface& pic, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);

// Assigns a picture to a box: the picture lands in the box's image from its top-left corner;
// a box that takes the size of its picture (autoSize) is resized to it first.
void assignPicture(Surface& box, const Surface& pic, bool autoSize, uint32_t background);

}  // namespace tw
