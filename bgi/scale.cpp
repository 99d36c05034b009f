// scale.cpp - the integer scale a window backend shows the picture at.
#include "bgi/scale.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace bgi {

// Settles the whole-number scale n and enlarges pixels by it. Text settings are parsed to a number
// or 0, pick_scale turns that or the desktop's scale into an n that fits the room, and the widen
// functions repeat each pixel n times across and each row n times down.
int whole_scale(const char *text) {
    // strtol would accept leading spaces and signs; requiring a digit first refuses them.
    if (!text || *text < '0' || *text > '9') return 0;
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return *end == '\0' && v >= 1 && v <= 64 ? static_cast<int>(v) : 0;
}

int scale_override(const char *text) {
    const int n = whole_scale(text);
    // 9 to 64 pass whole_scale but count as no override here.
    return n <= kMaxOverride ? n : 0;
}

int pick_scale(double desktop, int override_n, int width, int height, int room_w, int room_h) {
    int n = override_n;
    // An override skips the desktop's scale but is still reduced by the loop below. A desktop
    // scale of 2.6 rounds to 3; for 640 x 480 in a room of 1600 x 1000, 1920 is too wide, so n
    // becomes 2.
    if (n < 1) {
        if (!(desktop > 0) || !std::isfinite(desktop)) desktop = 1.0;
        const double r = std::floor(desktop + 0.5);
        n = r < 1 ? 1 : r > 64 ? 64 : static_cast<int>(r);
    }
    while (n > 1 && (static_cast<long>(width) * n > room_w || static_cast<long>(height) * n > room_h)) --n;
    return n;
}

void widen_row(const unsigned char *src, int pixels, int bytes, int n, unsigned char *dst) {
    if (bytes == 1) {
        for (int x = 0; x < pixels; ++x) std::memset(dst + static_cast<long>(x) * n, src[x], static_cast<std::size_t>(n));
        return;
    }
    // Copies whole 32-bit words, so both pointers need 4-byte alignment.
    if (bytes == 4) {
        const auto *s = reinterpret_cast<const std::uint32_t *>(src);
        auto *d = reinterpret_cast<std::uint32_t *>(dst);
        for (int x = 0; x < pixels; ++x)
            for (int i = 0; i < n; ++i) *d++ = s[x];
        return;
    }
    for (int x = 0; x < pixels; ++x)
        for (int i = 0; i < n; ++i) std::memcpy(dst + (static_cast<long>(x) * n + i) * bytes, src + x * bytes, bytes);
}

void widen_rect(const unsigned char *src, long src_pitch, int x, int y, int w, int h, int bytes, int n,
                unsigned char *dst, long dst_pitch) {
    for (int row = y; row < y + h; ++row) {
        // Source row 3 at n = 2 starts at destination row 6; it is widened once, then copied to
        // row 7.
        unsigned char *first = dst + row * n * dst_pitch + static_cast<long>(x) * n * bytes;
        widen_row(src + row * src_pitch + static_cast<long>(x) * bytes, w, bytes, n, first);
        for (int i = 1; i < n; ++i)
            std::memcpy(first + i * dst_pitch, first, static_cast<std::size_t>(w) * n * bytes);
    }
}

}  // namespace bgi
