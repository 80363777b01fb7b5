// The face's layout at a scale s (device pixels per logical pixel): every rectangle that the
// artwork is drawn into and that the face drawing copies, in whole device pixels. At s = 1 the
// numbers are those of the embedded artwork (86 x 86 face, cells of 24 and 36, insets 21 and
// 9, ...). At any other scale each edge of the 1x layout is carried to s about the dial's centre
// and rounded to a device pixel, so that edges stay crisp and every part keeps its proportion.
// Shared by the generator, which draws the artwork into these rectangles, and the face drawing.
#pragma once

#include <algorithm>
#include <cmath>

namespace artgen {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom just outside
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct HandCell {
    int cell = 0;       // c: width and height of one frame
    int positions = 0;  // n: positions a quadrant
    int inset = 0;      // e: where columns 2 and 3 (x) and columns 0 and 3 (y) start
};

struct FaceGeometry {
    double scale = 1;
    int window = 88;  // the window's width and height
    // The window's elliptic region: inscribed in (regionFrom, regionFrom)-(regionTo, regionTo).
    int regionFrom = 1, regionTo = 88;
    int zone = 87;      // the hide zone's extent after startup: it ends before wx + zone
    int dragZone = 94;  // ... and after a mouse-down on the face
    int picture = 86;   // Picture1, the face drawn
    int faceBitmap = 87;
    double centre = 43;  // the dial's centre, in pixel edges (the corner between pixels 42 and 43)
    // Every hand's rotation centre lies `pivot` pixel edges from its cell's corner; columns 0
    // and 1 start at x = handOrigin, columns 1 and 2 at y = handOrigin.
    int handOrigin = 41;
    double pivot = 2;
    HandCell hour{24, 18, 21}, minute{36, 15, 9};
    int capCell = 7, capOrigin = 40;  // the cap's cell, drawn at (capOrigin, capOrigin)
    // The windows at 6 o'clock (interiors), their frame's width, the glyphs in them.
    PixelRect weekdayWindow{34, 67, 42, 74}, dateWindow{44, 67, 53, 74};
    int frame = 1;
    int glyphTop = 67, glyphHeight = 7;
    int digitWidth = 4, digitPitch = 5, tensLeft = 44, onesLeft = 49;
    int weekdayWidth = 7, weekdayPitch = 8, weekdayBase = 50, weekdayLeft = 34;
    int stripWidth = 106, stripHeight = 8;
    // The square hour marks at 12, 3 and 9 o'clock.
    PixelRect mark12{42, 9, 44, 14}, mark3{70, 42, 75, 44}, mark9{10, 42, 15, 44};

    // A pixel edge of the 1x layout carried to this scale about the dial's centre.
    int edge(double v) const { return static_cast<int>(std::lround(centre + (v - 43) * scale)); }
    // A length of the 1x layout at this scale, at least one pixel.
    int length(double v) const { return std::max(1, static_cast<int>(std::lround(v * scale))); }
    PixelRect rect(double left, double top, double right, double bottom) const {
        return {edge(left), edge(top), edge(right), edge(bottom)};
    }
};

// The layout at scale s (1 gives the defaults above).
inline FaceGeometry faceGeometry(double s) {
    FaceGeometry g;
    if (s == 1) return g;
    g.scale = s;
    auto len = [&](double v) { return g.length(v); };
    g.window = len(88);
    g.regionFrom = len(1);
    g.regionTo = g.window;
    g.zone = len(87);
    g.dragZone = len(94);
    g.picture = len(86);
    g.faceBitmap = g.picture + 1;
    g.centre = g.picture / 2.0;  // a whole or half pixel, so that the mirrored cells meet it
    g.handOrigin = static_cast<int>(std::lround(g.centre - 2 * s));
    g.pivot = g.centre - g.handOrigin;
    // Columns 2 and 3 end where the cell's far side lies: inset = 2 * centre - cell - origin.
    auto hand = [&](int c, int n) {
        const int cell = len(c);
        return HandCell{cell, n, static_cast<int>(std::lround(2 * g.centre)) - cell - g.handOrigin};
    };
    g.hour = hand(24, 18);
    g.minute = hand(36, 15);
    g.capCell = len(7);
    g.capOrigin = static_cast<int>(std::lround(g.centre - g.capCell / 2.0));
    g.weekdayWindow = g.rect(34, 67, 42, 74);
    g.dateWindow = g.rect(44, 67, 53, 74);
    g.frame = len(1);
    g.glyphTop = g.dateWindow.top;
    g.glyphHeight = g.dateWindow.height();
    g.digitWidth = len(4);
    g.digitPitch = g.digitWidth + g.frame;
    g.tensLeft = g.dateWindow.left;
    g.onesLeft = g.dateWindow.right - g.digitWidth;
    g.weekdayWidth = std::min(len(7), g.weekdayWindow.width());
    g.weekdayPitch = g.weekdayWidth + g.frame;
    g.weekdayBase = 10 * g.digitPitch;
    g.weekdayLeft = g.weekdayWindow.left;
    g.stripWidth = g.weekdayBase + 7 * g.weekdayPitch;
    g.stripHeight = g.glyphHeight + g.frame;
    g.mark12 = g.rect(42, 9, 44, 14);
    g.mark3 = g.rect(70, 42, 75, 44);
    g.mark9 = g.rect(10, 42, 15, 44);
    return g;
}

}  // namespace artgen
