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

// First and last column where two rows of w pixels differ, or -1 when they
// are equal (what a backend or an encoder must send again).
int row_first_diff(const std::uint8_t *a, const std::uint8_t *b, int w);
int row_last_diff(const std::uint8_t *a, const std::uint8_t *b, int w);

}  // namespace bgi

#endif
