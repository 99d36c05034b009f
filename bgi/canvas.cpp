// canvas.cpp - clipping rasteriser for pixels, lines, rectangles and text.
#include "bgi/canvas.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "bgi/font.h"

namespace bgi {

const std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x606060, 0x5555FF, 0x55FF55, 0xC0FFFF, 0xFF5555, 0xFF55FF, 0xFFFF00, 0xFFFFFF,
};

namespace {

using i64 = long long;
using u64 = unsigned long long;

// Offset along the shorter axis at step i of a line n steps long that moves
// d along that axis (0 <= d <= n, 0 <= i <= n): floor(i*d/n + 1/2), exact
// for n up to 2^32 without overflow.
inline u64 minor_offset(u64 i, u64 d, u64 n) {
    u64 p = i * d;
    return p / n + (2 * (p % n) >= n ? 1 : 0);
}

// First i in [lo, hi) with minor_offset(i) >= k, or hi; the offset grows with i.
u64 first_reaching(u64 lo, u64 hi, i64 k, u64 d, u64 n) {
    if (k <= 0) return lo;
    while (lo < hi) {
        u64 mid = lo + (hi - lo) / 2;
        if (minor_offset(mid, d, n) >= static_cast<u64>(k))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The range of i in [0, n) for which start + s*i lies in [0, size).
void clip_steps(i64 start, int s, i64 size, i64 n, i64 &lo, i64 &hi) {
    if (s > 0) {
        lo = std::max<i64>(0, -start);
        hi = std::min<i64>(n, size - start);
    } else {
        lo = std::max<i64>(0, start - size + 1);
        hi = std::min<i64>(n, start + 1);
    }
}

// A line whose both ends are visible (so |dx|, |dy| < 2^31): the same
// pixels as the clipping path, with nothing but the stepping. It repeats the
// stepping loop at the end of canvas_line on purpose: one shared loop, in
// 64 or 32 bits, measured 2 us slower per frame of the viewer (of 34).
inline void draw_visible(std::uint8_t *p, i64 stride, int dx, int dy, std::uint8_t col) {
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1;
    const i64 sy = dy < 0 ? -stride : stride;
    if (adx >= ady) {
        for (int i = 0, e = adx; i < adx; ++i) {
            *p = col;
            p += sx;
            e += 2 * ady;
            if (e >= 2 * adx) {
                e -= 2 * adx;
                p += sy;
            }
        }
    } else {
        for (int i = 0, e = ady; i < ady; ++i) {
            *p = col;
            p += sy;
            e += 2 * adx;
            if (e >= 2 * ady) {
                e -= 2 * ady;
                p += sx;
            }
        }
    }
}

}  // namespace

void canvas_fill(Canvas &c, int colour) {
    for (int y = 0; y < c.h; ++y)
        std::memset(c.px + static_cast<i64>(y) * c.stride, colour & 15, c.w);
}

void canvas_pixel(Canvas &c, int x, int y, int colour) {
    if (canvas_inside(c, x, y)) c.px[static_cast<i64>(y) * c.stride + x] = colour & 15;
}

void canvas_line(Canvas &c, int x0, int y0, int x1, int y1, int colour) {
    const std::uint8_t col = colour & 15;
    const i64 dx = static_cast<i64>(x1) - x0, dy = static_cast<i64>(y1) - y0;
    const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xmajor = adx >= ady;
    const i64 n = xmajor ? adx : ady, d = xmajor ? ady : adx;
    if (n == 0) return;
    const i64 stride = c.stride;
    if (canvas_inside(c, x0, y0) && canvas_inside(c, x1, y1)) {
        draw_visible(c.px + y0 * stride + x0, stride, static_cast<int>(dx), static_cast<int>(dy), col);
        return;
    }

    // Clip first: the steps i in [lo, hi) whose pixel is visible.
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const i64 maj0 = xmajor ? x0 : y0, min0 = xmajor ? y0 : x0;
    const int smaj = xmajor ? sx : sy, smin = xmajor ? sy : sx;
    const i64 majsize = xmajor ? c.w : c.h, minsize = xmajor ? c.h : c.w;
    i64 lo, hi;
    clip_steps(maj0, smaj, majsize, n, lo, hi);
    if (lo >= hi) return;
    // Offsets along the shorter axis that stay visible: [kmin, kmax).
    const i64 kmin = smin > 0 ? -min0 : min0 - minsize + 1;
    const i64 kmax = smin > 0 ? minsize - min0 : min0 + 1;
    if (kmax <= 0) return;
    lo = static_cast<i64>(first_reaching(lo, hi, kmin, d, n));
    hi = static_cast<i64>(first_reaching(lo, hi, kmax, d, n));
    if (lo >= hi) return;

    // Then rasterise from step lo. Steps along each axis in memory:
    const i64 step_major = xmajor ? sx : sy * stride, step_minor = xmajor ? sy * stride : sx;
    const u64 m = minor_offset(static_cast<u64>(lo), d, n);
    // Bresenham term 2*i*d + n - 2*n*m at step lo, i.e. (2*i*d + n) mod 2n.
    i64 e = static_cast<i64>((2 * ((static_cast<u64>(lo) * d) % n) + n) % (2 * n));
    const i64 x = xmajor ? x0 + sx * lo : x0 + sx * static_cast<i64>(m);
    const i64 y = xmajor ? y0 + sy * static_cast<i64>(m) : y0 + sy * lo;
    // Locals, not c.px: a byte store may alias the canvas fields.
    std::uint8_t *const px = c.px + y * stride + x;
    i64 off = 0;
    const i64 two_d = 2 * d, two_n = 2 * n;
    for (i64 i = lo; i < hi; ++i) {
        px[off] = col;
        off += step_major;
        e += two_d;
        if (e >= two_n) {
            e -= two_n;
            off += step_minor;
        }
    }
}

void canvas_rect(Canvas &c, int left, int top, int right, int bottom, int colour) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const std::uint8_t col = colour & 15;
    const i64 x0 = std::max<i64>(left, 0), x1 = std::min<i64>(right, c.w - 1);
    const i64 y0 = std::max<i64>(top, 0), y1 = std::min<i64>(bottom, c.h - 1);
    if (x0 > x1 || y0 > y1) return;
    const i64 stride = c.stride;
    for (int y : {top, bottom})
        if (y >= 0 && y < c.h) std::memset(c.px + y * stride + x0, col, x1 - x0 + 1);
    for (int x : {left, right})
        if (x >= 0 && x < c.w)
            for (i64 y = y0; y <= y1; ++y) c.px[y * stride + x] = col;
}

void canvas_text(Canvas &c, int x, int y, const char *text, int colour) {
    const std::uint8_t col = colour & 15;
    const i64 r0 = std::max<i64>(0, -static_cast<i64>(y));
    const i64 r1 = std::min<i64>(kGlyphSize, c.h - static_cast<i64>(y));
    if (r0 >= r1) return;
    // Each glyph row as eight bytes, 0xFF where painted, in memory order.
    static const auto kSpread = [] {
        std::array<std::uint64_t, 256> t{};
        for (int bits = 0; bits < 256; ++bits)
            for (int k = 0; k < kGlyphSize; ++k)
                if (bits & (0x80 >> k)) {
                    std::uint8_t b[8];
                    std::memcpy(b, &t[bits], 8);
                    b[k] = 0xFF;
                    std::memcpy(&t[bits], b, 8);
                }
        return t;
    }();
    const std::uint64_t fill = 0x0101010101010101ull * col;
    i64 cx = x;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text); *s && cx < c.w;
         ++s, cx += kGlyphSize) {
        if (cx + kGlyphSize <= 0) continue;
        const std::uint8_t *g = glyph(*s);
        const bool whole = cx >= 0 && cx + kGlyphSize <= c.w;
        for (i64 r = r0; r < r1; ++r) {
            std::uint8_t *row = c.px + (y + r) * c.stride;
            const std::uint64_t v = kSpread[g[r]] & fill;
            if (whole) {
                std::memcpy(row + cx, &v, 8);
                continue;
            }
            std::uint8_t b[8];
            std::memcpy(b, &v, 8);
            for (int k = 0; k < kGlyphSize; ++k)
                if (cx + k >= 0 && cx + k < c.w) row[cx + k] = b[k];
        }
    }
}

namespace {

// First and last column where two rows of w pixels differ, or -1 when they
// are equal; eight pixels at a time, then one by one.
int row_first_diff(const std::uint8_t *a, const std::uint8_t *b, int w) {
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        std::uint64_t u, v;
        std::memcpy(&u, a + x, 8);
        std::memcpy(&v, b + x, 8);
        if (u != v) break;
    }
    for (; x < w; ++x)
        if (a[x] != b[x]) return x;
    return -1;
}

int row_last_diff(const std::uint8_t *a, const std::uint8_t *b, int w) {
    int x = w;
    for (; x >= 8; x -= 8) {
        std::uint64_t u, v;
        std::memcpy(&u, a + x - 8, 8);
        std::memcpy(&v, b + x - 8, 8);
        if (u != v) break;
    }
    while (--x >= 0)
        if (a[x] != b[x]) return x;
    return -1;
}

}  // namespace

Rect changed_rect(const Canvas &now, const std::uint8_t *was, int was_stride) {
    int top = now.h, bottom = -1, left = now.w, right = -1;
    for (int y = 0; y < now.h; ++y) {
        const std::uint8_t *n = now.px + static_cast<i64>(y) * now.stride;
        const std::uint8_t *o = was + static_cast<i64>(y) * was_stride;
        const int l = row_first_diff(n, o, now.w);
        if (l < 0) continue;
        if (l < left) left = l;
        const int r = row_last_diff(n, o, now.w);
        if (r > right) right = r;
        if (y < top) top = y;
        bottom = y;
    }
    if (right < 0) return Rect{};
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace bgi
