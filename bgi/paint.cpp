// paint.cpp - the canvas into a window's pixels in one pass.
#include "bgi/paint.h"

#include <cstring>

namespace bgi {

void paint_rect(const std::uint8_t *src, long src_pitch, int x, int y, int w, int h, const std::uint32_t colours[256], int n,
                unsigned char *dst, long dst_pitch) {
    for (int row = y; row < y + h; ++row) {
        const std::uint8_t *s = src + row * src_pitch + x;
        unsigned char *first = dst + static_cast<long>(row) * n * dst_pitch + static_cast<long>(x) * n * 4;
        auto *d = reinterpret_cast<std::uint32_t *>(first);
        if (n == 1) {
            for (int i = 0; i < w; ++i) d[i] = colours[s[i]];
        } else if (n == 2) {
            for (int i = 0; i < w; ++i) d[2 * i] = d[2 * i + 1] = colours[s[i]];
        } else {
            for (int i = 0; i < w; ++i)
                for (int k = 0; k < n; ++k) *d++ = colours[s[i]];
        }
        // The block row's other rows are copies of its first.
        for (int k = 1; k < n; ++k) std::memcpy(first + k * dst_pitch, first, static_cast<std::size_t>(w) * n * 4);
    }
}

}  // namespace bgi
