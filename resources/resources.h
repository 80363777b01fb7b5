// The program's artwork, embedded in the binary: the BMP files of bitmaps 101 to 107 and the
// icon file of icon 101, byte for byte as committed in resources/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::res {

struct Blob {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

Blob bitmap(int id);  // bitmaps 101..107 as BMP files; empty for any other number
Blob icon(int id);    // icon 101 as an .ico file; empty for any other number

}  // namespace tw::res
