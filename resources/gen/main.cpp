// tarnwell-artgen: draws the clock's artwork and writes it into the folder given on the
// command line as bitmap101.bmp ... bitmap107.bmp, icon101.ico and icon101-sizes.ico (the
// Windows program's icon at every size); with --icons, the icon as PNGs for the desktop's icon
// theme.
#include <cstdio>
#include <fstream>
#include <string>

#include "art.h"

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "tarnwell-artgen: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // The icon for desktop themes, at every size the themes use: tarnwell-SIZE.png.
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        bool ok = true;
        for (const int size : artgen::kThemeIconSizes)
            ok = writeFile(std::string(argv[2]) + "/tarnwell-" + std::to_string(size) + ".png",
                           artgen::pngFile(size, size, artgen::iconRgba(size))) &&
                 ok;
        return ok ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnwell-artgen FOLDER | tarnwell-artgen --icons FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const artgen::HandSheets hour = artgen::hourHand();
    const artgen::HandSheets minute = artgen::minuteHand();
    const bool ok = writeFile(dir + "bitmap101.bmp", artgen::bmpFile(hour.image)) &&
                    writeFile(dir + "bitmap102.bmp", artgen::bmpFile(minute.image)) &&
                    writeFile(dir + "bitmap103.bmp", artgen::bmpFile(minute.mask)) &&
                    writeFile(dir + "bitmap104.bmp", artgen::bmpFile(artgen::secondHand(minute.image))) &&
                    writeFile(dir + "bitmap105.bmp", artgen::bmpFile(artgen::face())) &&
                    writeFile(dir + "bitmap106.bmp", artgen::bmpFile(artgen::glyphStrip())) &&
                    writeFile(dir + "bitmap107.bmp", artgen::bmpFile(hour.mask)) &&
                    writeFile(dir + "icon101.ico", artgen::icoFile(artgen::icon())) &&
                    writeFile(dir + "icon101-sizes.ico", artgen::icoSetFile(artgen::icon()));
    return ok ? 0 : 1;
}
