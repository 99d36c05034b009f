// The window's integer scale: rounding the desktop's, the override, and
// fitting the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bgi/paint.h"
#include "bgi/scale.h"

namespace {

// Halves round up (2.5 gives 3), and zero or NaN gives 1. The result then shrinks until the
// 640x480 picture fits the room: 3 in 1920x1080 would need 1440 rows, so it becomes 2. It stays at
// 1 even where that does not fit, as in 100x100. An override of 0 means none; another replaces the
// desktop's scale but is still cut to fit, so 8 gives 2 there.
TEST(Scale, RoundsTheDesktopsScaleAndFitsTheScreen) {
    const struct {
        double desktop;
        int override_n, room_w, room_h, want;
    } cases[] = {
        {1.0, 0, 2560, 1600, 1},  {1.25, 0, 2560, 1600, 1}, {1.49, 0, 2560, 1600, 1},
        {1.5, 0, 2560, 1600, 2},  {2.0, 0, 2560, 1600, 2},  {2.5, 0, 2560, 1600, 3},
        {0.5, 0, 2560, 1600, 1},  {0.0, 0, 2560, 1600, 1},  {NAN, 0, 2560, 1600, 1},
        {2.0, 0, 1279, 1600, 1},  {2.0, 0, 2560, 959, 1},   {2.0, 0, 1280, 960, 2},
        {3.0, 0, 1920, 1080, 2},  {2.0, 0, 100, 100, 1},
        {1.0, 3, 2560, 1600, 3},  {2.0, 1, 2560, 1600, 1},  {1.0, 8, 1920, 1080, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bgi::pick_scale(c.desktop, c.override_n, 640, 480, c.room_w, c.room_h), c.want)
            << c.desktop << " " << c.override_n << " " << c.room_w << "x" << c.room_h;
}

// The text must be exactly one digit from 1 to 8, with no sign, space or tail. Everything else
// here, null included, gives 0, which pick_scale() takes as no override.
TEST(Scale, OverrideIsAWholeNumberFromOneToEight) {
    const struct {
        const char *text;
        int want;
    } cases[] = {{"1", 1}, {"2", 2}, {"8", 8}, {"0", 0},   {"9", 0}, {"x", 0},   {"1.5", 0},
                 {"", 0},  {" 2", 0}, {"+2", 0}, {"-1", 0}, {"2x", 0}, {nullptr, 0}};
    for (const auto &c : cases) EXPECT_EQ(bgi::scale_override(c.text), c.want) << (c.text ? c.text : "(unset)");
}

TEST(Scale, WidenedRowsAreExactBlocks) {
    const std::vector<std::uint32_t> row = {1, 2, 3};
    for (int n : {1, 2, 3}) {
        std::vector<std::uint32_t> out(row.size() * n);
        bgi::widen_row(reinterpret_cast<const unsigned char *>(row.data()), 3, 4, n,
                       reinterpret_cast<unsigned char *>(out.data()));
        // Dividing the output index by n gives the source pixel: at n = 2 the row becomes 1 1 2 2
        // 3 3.
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], row[i / n]) << n << " " << i;
    }
    // With 3-byte pixels the unit repeated must be the whole pixel, not the single byte.
    const unsigned char three[] = {1, 2, 3, 4, 5, 6};  // two 3-byte pixels
    unsigned char wide[12];
    bgi::widen_row(three, 2, 3, 2, wide);
    const unsigned char want[] = {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(wide[i], want[i]) << i;
}

TEST(Scale, AWidenedRectangleLandsAtItsScaledPlace) {
    // A 4x3 picture of one-byte pixels; its 2x2 rectangle at (1, 1) at n = 3.
    const unsigned char src[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<unsigned char> dst(12 * 9, 0);
    // Source pixel (1, 1), value 6, fills columns and rows 3 to 5 of the output; the zeros around
    // the block show that nothing else was written.
    bgi::widen_rect(src, 4, 1, 1, 2, 2, 1, 3, dst.data(), 12);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 3 && x < 9 && y >= 3 && y < 9;
            EXPECT_EQ(dst[y * 12 + x], inside ? src[(y / 3) * 4 + x / 3] : 0) << x << "," << y;
        }
}

// A rectangle painted from palette indices: each pixel its colour, as an
// n x n block at its scaled place, and nothing outside it touched.
TEST(Scale, APaintedRectangleIsItsColoursInBlocks) {
    const std::uint8_t src[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // 4x3
    std::uint32_t colours[256];
    // Each index gets a distinct colour ending in 0xAB, so none can be mistaken for the 7 that
    // fills the untouched pixels.
    for (int i = 0; i < 256; ++i) colours[i] = 0x10000u * static_cast<std::uint32_t>(i) + 0xAB;
    for (int n : {1, 2, 3}) {
        const int w = 4 * n, h = 3 * n;
        std::vector<std::uint32_t> dst(static_cast<std::size_t>(w) * h, 7);
        bgi::paint_rect(src, 4, 1, 1, 3, 2, colours, n, reinterpret_cast<unsigned char *>(dst.data()), w * 4L);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The 3x2 rectangle reaches the right and bottom edges of the picture, so only the
                // left and top need testing.
                const bool inside = x >= n && y >= n;
                EXPECT_EQ(dst[static_cast<std::size_t>(y) * w + x], inside ? colours[src[(y / n) * 4 + x / n]] : 7u)
                    << n << ": " << x << "," << y;
            }
    }
}

}  // namespace
