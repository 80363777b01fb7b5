// Decoding an .ico file into images: the icon directory, and per image a bitmap (the colour
// image, read by the artwork's decoder decodeBmp, then its 1-bit AND mask) or a PNG stream.
// Qt's own icon reader is a plugin, which a plain installation may lack; this needs none.
#pragma once

#include <QIcon>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw::qt {

// Every image of the file that decodes, as ARGB32 with the mask's pixels transparent; empty
// for a malformed file. Bitmap images are those decodeBmp takes (4, 8, 24 and 32 bits, the
// fourth byte of a 32-bit pixel unused); an image with an alpha channel comes as PNG.
std::vector<QImage> decodeIco(const uint8_t* data, size_t size);

// The images of icon resource `id` as one icon; a null icon when there is none.
QIcon loadIconResource(int id);

}  // namespace tw::qt
