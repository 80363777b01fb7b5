// The face: the picture boxes with their persistent images, the hand sheets built from the
// one-quadrant artwork by mirroring (mkhand), and the face drawing (drawhand, drawface).
#pragma once

#include <cstdint>

#include "app/clockstate.h"
#include "platform/platform.h"
#include "resources/gen/geometry.h"

namespace tw {

// The surfaces at a scale: 1 gives the 1x sizes (86 x 86 face, sheets of 144 x 576 and 96 x 456);
// any other scale the sizes of faceGeometry(scale), in device pixels.
struct Surfaces {
    explicit Surfaces(double scale = 1);

    artgen::FaceGeometry g;  // where everything lies at this scale
    Surface Picture1;        // the visible face
    Surface bbb;             // quarter sheets while building, then the face bitmap
    Surface bbbPicture;      // the picture bbb holds, mkhand's source
    Surface da;              // the glyph strip (takes its picture's size)
    Surface stam;            // minute image hand sheet
    Surface stamm;           // minute mask hand sheet, also the second hand's
    Surface stas;            // second image hand sheet
    Surface stah;            // hour image hand sheet
    Surface stahm;           // hour mask hand sheet
};

// Bitmap `id` (101..107) drawn by the artwork generator at `scale`: at 1 the same pixels as the
// embedded bitmap, at any other scale in the sizes of faceGeometry(scale).
Surface scaledPicture(int id, double scale);

// Builds a four-column hand sheet in `target` from `source`, a quarter sheet w wide and h
// tall: column 0 a copy, column 1 flipped upside down, column 2 turned half a turn, column 3
// flipped left to right.
void mkhand(Surface& target, const Surface& source, int16_t w, int16_t h);

// The startup sequence that fills the surfaces: the glyph strip on the face surface, the
// five hand sheets, the face bitmap in bbb and the glyph strip in da. At 1x the pictures are the
// embedded bitmaps (LoadResPicture); at any other scale the generator draws them at the scale.
void buildSheets(Platform& p, Surfaces& s);

// Draws one hand at position k (n positions a quadrant, cells c wide, inset e) onto Picture1:
// the mask sheet with AND, then the image sheet with XOR. Positions outside 0..4n-1 draw nothing.
// Columns 0 and 1 start at x = o, columns 1 and 2 at y = o (41 at 1x).
void drawhand(Platform& p, Surface& picture, int16_t n, int16_t c, int16_t e, const Surface& image, const Surface& mask,
              int16_t k, int16_t o = 41);

// Composes the whole face for the time in st and the tick's mm and ss, yielding to pending
// events first, and puts it on the screen with one refresh.
void drawface(Platform& p, ClockState& s, const SYSTEMTIME& st, Surfaces& surfaces);

}  // namespace tw
