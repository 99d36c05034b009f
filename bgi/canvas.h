// canvas.h - the picture as a plain value and the rasteriser over it.
//
// A canvas is a row-major array of colour indices that the caller owns; the
// functions here clip every primitive to it, never touch memory outside it,
// and know nothing about windows, state or keys. The contracts are the ones
// graphics.h states for the calls built on them.
#ifndef BGI_CANVAS_H
#define BGI_CANVAS_H

#include <cstdint>

namespace bgi {

struct Canvas {
    std::uint8_t *px = nullptr;  // colour index of (x, y) at px[y * stride + x]
    int w = 0, h = 0, stride = 0;
};

// RGB of the 16 colour indices, 0xRRGGBB.
extern const std::uint32_t kPalette[16];

inline bool canvas_inside(const Canvas &c, long long x, long long y) {
    return x >= 0 && y >= 0 && x < c.w && y < c.h;
}

void canvas_fill(Canvas &c, int colour);
void canvas_pixel(Canvas &c, int x, int y, int colour);
// Start pixel painted, end pixel left out; clipped before rasterising.
void canvas_line(Canvas &c, int x0, int y0, int x1, int y1, int colour);
void canvas_rect(Canvas &c, int left, int top, int right, int bottom, int colour);
// Cells of 8x8 from (x, y): black, then the glyph in colour.
void canvas_text(Canvas &c, int x, int y, const char *text, int colour);

// A rectangle of pixels; empty when w or h is 0.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// The smallest rectangle that holds every pixel where the canvas differs
// from was (a picture of the same size, rows was_stride apart): what a
// backend or an encoder must send again. Empty when they are equal.
Rect changed_rect(const Canvas &now, const std::uint8_t *was, int was_stride);

}  // namespace bgi

#endif
