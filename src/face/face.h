// The face: the picture boxes with their persistent images, the hand sheets built from the
// one-quadrant artwork by mirroring (mkhand), and the face drawing (drawhand, drawface).
#pragma once

#include <cstdint>

#include "app/clockstate.h"
#include "platform/platform.h"

namespace tw {

struct Surfaces {
    Surface Picture1{"Picture1", 86, 86, kBoxBackground};  // the visible face
    Surface bbb{"bbb", 87, 87, kBoxBackground};            // quarter sheets while building, then the face bitmap
    Surface bbbPicture;                                    // the picture bbb holds, mkhand's source
    Surface da{"da", 52, 8, kBoxBackground};               // the glyph strip (takes its picture's size)
    Surface stam{"stam", 144, 576, kBoxBackground};        // minute image hand sheet
    Surface stamm{"stamm", 144, 576, kBoxBackground};      // minute mask hand sheet, also the second hand's
    Surface stas{"stas", 144, 576, kBoxBackground};        // second image hand sheet
    Surface stah{"stah", 96, 456, kBoxBackground};         // hour image hand sheet
    Surface stahm{"stahm", 96, 456, kBoxBackground};       // hour mask hand sheet
};

// Builds a four-column hand sheet in `target` from `source`, a quarter sheet w wide and h
// tall: column 0 a copy, column 1 flipped upside down, column 2 turned half a turn, column 3
// flipped left to right.
void mkhand(Surface& target, const Surface& source, int16_t w, int16_t h);

// The startup sequence that fills the surfaces: the glyph strip on the face surface, the
// five hand sheets, the face bitmap in bbb and the glyph strip in da.
void buildSheets(Platform& p, Surfaces& s);

// Draws one hand at position k (n positions a quadrant, cells c wide, inset e) onto Picture1:
// the mask sheet with AND, then the image sheet with XOR. Positions outside 0..4n-1 draw nothing.
void drawhand(Platform& p, Surface& picture, int16_t n, int16_t c, int16_t e, const Surface& image, const Surface& mask,
              int16_t k);

// Composes the whole face for the time in st and the tick's mm and ss, yielding to pending
// events first, and puts it on the screen with one refresh.
void drawface(Platform& p, ClockState& s, const SYSTEMTIME& st, Surfaces& surfaces);

}  // namespace tw
