// The shared software raster: block transfers and mirrored paints on 32-bit surfaces.
#include "platform/surface.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>

namespace tw {

// The width is widened to size_t before the multiplication, so the product is not computed in int.
// Neither size may be negative: a negative one would wrap to a huge count.
Surface::Surface(std::string n, int w, int h, uint32_t fill)
    : name(std::move(n)), width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

// Rows cannot stay where they are when the width changes, because the row stride changes with it,
// so a new buffer is built and swapped in. Going from 4 x 3 to 6 x 2 copies two rows of 4 pixels,
// and columns 4 and 5 of each keep the fill.
void Surface::resize(int w, int h, uint32_t fill) {
    std::vector<uint32_t> next(static_cast<size_t>(w) * h, fill);
    for (int y = 0; y < std::min(h, height); ++y)
        std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, std::min(w, width),
                    next.begin() + static_cast<ptrdiff_t>(y) * w);
    width = w;
    height = h;
    pixels = std::move(next);
}

namespace {

// Clips one axis of a transfer so that both the source and the destination run stay inside.
// Returns false when nothing is left.
bool clipAxis(int& d, int& s, int& len, int dlimit, int slimit) {
    if (len <= 0) return false;
    // The larger of the two overhangs moves both starts by the same amount, so pixels stay paired.
    // With d = -3, s = 2, len = 10 and limits 8 and 20, shift is 3, giving d = 0, s = 5 and len =
    // 7.
    int shift = std::max({0, -d, -s});
    d += shift;
    s += shift;
    len -= shift;
    len = std::min({len, dlimit - d, slimit - s});
    return len > 0;
}

// Does no bounds checks of its own: the rectangle must already be clipped on both surfaces.
template <typename Op>
void blitRows(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, Op op) {
    for (int row = 0; row < h; ++row) {
        uint32_t* out = &dst.at(x, y + row);
        const uint32_t* in = &src.pixels[static_cast<size_t>(sy + row) * src.width + sx];
        for (int col = 0; col < w; ++col) out[col] = op(out[col], in[col]);
    }
}

}  // namespace

bool blit(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, uint32_t rop) {
    if (rop != kSRCCOPY && rop != kSRCAND && rop != kSRCINVERT) return false;
    // An empty or wholly clipped rectangle counts as success; only an unknown operation returns
    // false. The clipping changes this function's own copies of the arguments.
    if (!clipAxis(x, sx, w, dst.width, src.width) || !clipAxis(y, sy, h, dst.height, src.height)) return true;
    if (rop == kSRCCOPY) blitRows(dst, x, y, w, h, src, sx, sy, [](uint32_t, uint32_t s) { return s; });
    else if (rop == kSRCAND) blitRows(dst, x, y, w, h, src, sx, sy, [](uint32_t d, uint32_t s) { return d & s; });
    else blitRows(dst, x, y, w, h, src, sx, sy, [](uint32_t d, uint32_t s) { return d ^ s; });
    return true;
}

void paintPicture(Surface& dst, const Surface& pic, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
    // Without asserts, only the signs of dw and dh matter: the painted size follows sw and sh.
    assert(std::abs(dw) == sw && std::abs(dh) == sh && "paintPicture does not scale");
    const int stepX = dw < 0 ? -1 : 1;
    const int stepY = dh < 0 ? -1 : 1;
    // The source columns i whose source and destination pixels both exist, as one run.
    int first = std::max(0, -sx), last = std::min(sw, pic.width - sx);  // last: just past
    // Mirrored, column i lands on dx - i, which must lie in 0 to dst.width - 1. With dst.width =
    // 10, dx = 12 and sw = 8 from a wide enough picture, the run is 3 to 7, landing on 9 down to
    // 5.
    if (stepX > 0) first = std::max(first, -dx), last = std::min(last, dst.width - dx);
    else first = std::max(first, dx - (dst.width - 1)), last = std::min(last, dx + 1);
    if (first >= last) return;
    for (int j = 0; j < sh; ++j) {
        const int ty = dy + stepY * j;
        if (ty < 0 || ty >= dst.height || sy + j < 0 || sy + j >= pic.height) continue;
        const uint32_t* in = &pic.pixels[static_cast<size_t>(sy + j) * pic.width + sx];
        uint32_t* out = &dst.pixels[static_cast<size_t>(ty) * dst.width];
        if (stepX > 0) std::copy(in + first, in + last, out + dx + first);
        else
            for (int i = first; i < last; ++i) out[dx - i] = in[i];
    }
}

void assignPicture(Surface& box, const Surface& pic, bool autoSize, uint32_t background) {
    if (autoSize && (box.width != pic.width || box.height != pic.height)) box.resize(pic.width, pic.height, background);
    // Clears the whole box first, so nothing of an earlier picture shows around a smaller new one.
    std::fill(box.pixels.begin(), box.pixels.end(), background);
    blit(box, 0, 0, pic.width, pic.height, pic, 0, 0, kSRCCOPY);
}

}  // namespace tw
