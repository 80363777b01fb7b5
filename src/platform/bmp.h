// Decoding the program's own bitmaps: 4 and 8 bits per pixel with a colour table (and 24/32
// bits without one), bottom-up or top-down, as a BMP file ("BM" header) or as the bare
// BITMAPINFOHEADER form that Windows resources hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

namespace tw {

// Decodes `data` into `out` (pixels 0x00RRGGBB). Returns false, leaving `out` untouched, on
// a malformed or unsupported bitmap (a colour index beyond the colour table counts as
// malformed). On success it sets the size and the pixels and keeps `out.name`, and sets
// `*pixelsEnd`, when given, to the offset just past the last pixel row: what follows there is
// the caller's (an icon's mask).
bool decodeBmp(const uint8_t* data, size_t size, Surface& out, size_t* pixelsEnd = nullptr);

// Decodes the embedded bitmap resource `id` (101..107) into a surface named "bitmap<id>";
// an empty surface (0 x 0, no name) for any other number.
Surface loadBitmapResource(int id);

}  // namespace tw
