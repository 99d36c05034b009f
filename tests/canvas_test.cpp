// The rasteriser's pixel contract: lines, rectangles, text, clipping, font.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "bgi/canvas.h"
#include "bgi/font.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Draws on small in-memory pictures and compares the pixels left behind with sets or formulas
// worked out apart from the rasteriser. In the drawing tests a Small owns one byte per pixel, the
// Canvas made from it points into that storage, and painted() reads back the coordinates holding
// one colour. Because the Canvas borrows px.data(), the Small must outlive it and px must not be
// resized in between. Clipping is judged by comparing with a reference picture in which nothing is
// cut off. The font test reads the glyph tables directly.
struct Small {
    int w, h;
    std::vector<std::uint8_t> px;
    explicit Small(int w_ = 8, int h_ = 8, int fill = 0) : w(w_), h(h_), px(w_ * h_, fill) {}
    bgi::Canvas canvas() { return bgi::Canvas{px.data(), w, h, w}; }
    Pixels painted(int colour) const {
        Pixels s;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[y * w + x] == colour) s.insert({x, y});
        return s;
    }
};

struct LineCase {
    const char *name;
    int x0, y0, x1, y1;
    Pixels want;
};

void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }

class LineContract : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineContract, StartPaintedEndLeftOut) {
    const LineCase &c = GetParam();
    Small s;
    bgi::Canvas cv = s.canvas();
    bgi::canvas_line(cv, c.x0, c.y0, c.x1, c.y1, 14);
    EXPECT_EQ(s.painted(14), c.want);
    // Together with the check above this rules out stray colours: a pixel that is neither 0 nor 14
    // would make the sum fall short of 8 * 8 = 64.
    EXPECT_EQ(s.painted(0).size() + c.want.size(), 64u);
}

// Halves round in the direction of travel, so a line and its reverse may differ. From (0,0) to
// (4,2), x = 1 gives y = 0.5 and paints row 1; from (4,2) to (0,0), the same x paints row 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LineContract,
    ::testing::Values(
        LineCase{"right", 1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}}},
        LineCase{"left", 4, 1, 1, 1, {{4, 1}, {3, 1}, {2, 1}}},
        LineCase{"down", 1, 1, 1, 4, {{1, 1}, {1, 2}, {1, 3}}},
        LineCase{"up", 1, 4, 1, 1, {{1, 4}, {1, 3}, {1, 2}}},
        LineCase{"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        LineCase{"diagonal_up_left", 5, 5, 2, 2, {{5, 5}, {4, 4}, {3, 3}}},
        LineCase{"shallow_right_down", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        LineCase{"shallow_left_up", 4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        LineCase{"shallow_left_down", 5, 1, 1, 3, {{5, 1}, {4, 2}, {3, 2}, {2, 3}}},
        LineCase{"shallow_right_up", 1, 3, 5, 1, {{1, 3}, {2, 2}, {3, 2}, {4, 1}}},
        LineCase{"steep_down_right", 0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
        LineCase{"steep_up_left", 2, 4, 0, 0, {{2, 4}, {1, 3}, {1, 2}, {0, 1}}},
        LineCase{"steep_down_left", 3, 1, 1, 5, {{3, 1}, {2, 2}, {2, 3}, {1, 4}}},
        LineCase{"steep_up_right", 1, 5, 3, 1, {{1, 5}, {2, 4}, {2, 3}, {3, 2}}},
        LineCase{"one_pixel", 2, 2, 3, 2, {{2, 2}}},
        LineCase{"one_pixel_diagonal", 2, 2, 3, 3, {{2, 2}}},
        LineCase{"zero_length", 2, 2, 2, 2, {}},
        LineCase{"from_outside_left", -3, 1, 3, 1, {{0, 1}, {1, 1}, {2, 1}}},
        LineCase{"into_the_right_edge", 5, 1, 9, 1, {{5, 1}, {6, 1}, {7, 1}}},
        LineCase{"from_below", 1, 10, 1, 5, {{1, 7}, {1, 6}}},
        LineCase{"passing_outside", -5, -1, 10, -1, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Line, PolylinePaintsEveryVertexButTheLast) {
    Small s;
    bgi::Canvas cv = s.canvas();
    // The repeated {2, 6} makes a zero-length segment, which paints nothing; that vertex is
    // painted by the segment that leaves it for {0, 3}.
    const std::pair<int, int> v[] = {{1, 1}, {5, 1}, {5, 4}, {2, 6}, {2, 6}, {0, 3}};
    for (std::size_t i = 0; i + 1 < std::size(v); ++i)
        bgi::canvas_line(cv, v[i].first, v[i].second, v[i + 1].first, v[i + 1].second, 14);
    const Pixels got = s.painted(14);
    // Each vertex checked here starts a segment, which fills the pixel that the segment before it
    // left out at its end.
    for (std::size_t i = 0; i + 1 < std::size(v); ++i) EXPECT_TRUE(got.count(v[i])) << i;
    EXPECT_FALSE(got.count(v[std::size(v) - 1]));
}

// Clipped lines paint exactly the visible part of the unclipped line.
TEST(Line, ClippingMatchesTheUnclippedLine) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-30, 40);
    for (int k = 0; k < 5000; ++k) {
        const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        // Coordinates of -30..40 shifted by 40 become 10..80, so nothing is clipped in the 110 x
        // 110 picture. Its columns and rows 40..49 are the part the small picture shows.
        Small small(10, 10), big(110, 110);
        bgi::Canvas cs = small.canvas(), cb = big.canvas();
        bgi::canvas_line(cs, x0, y0, x1, y1, 9);
        bgi::canvas_line(cb, x0 + 40, y0 + 40, x1 + 40, y1 + 40, 9);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(small.px[y * 10 + x], big.px[(y + 40) * 110 + x + 40])
                    << x0 << "," << y0 << " -> " << x1 << "," << y1 << " at " << x << "," << y;
    }
}

TEST(Line, FarOutsideEndpointsPaintOnlyTheVisiblePart) {
    struct Case {
        int x0, y0, x1, y1;
        Pixels want;
    };
    Pixels row5, diag, col1;
    for (int x = 0; x < 64; ++x) row5.insert({x, 5});
    // The diagonal leaves the 64 x 48 picture at the bottom, so it has 48 pixels and not 64.
    for (int i = 0; i < 48; ++i) diag.insert({i, i});
    for (int y = 0; y < 48; ++y) col1.insert({1, y});
    // The spans reach 2^32 - 1, which does not fit in an int, so differences need a wider type. In
    // the last case x + y is -1 all along, so no point has both coordinates at 0 or above and
    // nothing is visible.
    const Case cases[] = {
        {INT_MIN + 1, 5, INT_MAX, 5, row5},
        {INT_MAX, 5, INT_MIN, 5, row5},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, diag},
        {0, INT_MIN, 1, INT_MAX, col1},  // the x step falls half way, at row 0
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN, {}},
    };
    for (const Case &c : cases) {
        Small s(64, 48);
        bgi::Canvas cv = s.canvas();
        bgi::canvas_line(cv, c.x0, c.y0, c.x1, c.y1, 3);
        EXPECT_EQ(s.painted(3), c.want) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(Rect, AllFourEdgesIncludingRightAndBottomNeverFilled) {
    Pixels want;
    for (int x = 2; x <= 5; ++x) want.insert({x, 2}), want.insert({x, 4});
    // Row 3 has only its two ends. Leaving out (3,3) and (4,3) is what makes a filled rectangle
    // fail the comparison.
    want.insert({2, 3});
    want.insert({5, 3});
    // The second set of corners is the first with left and right, and top and bottom, exchanged;
    // both must give the same outline.
    for (auto [l, t, r, b] : {std::array{2, 2, 5, 4}, std::array{5, 4, 2, 2}}) {
        Small s;
        bgi::Canvas cv = s.canvas();
        bgi::canvas_rect(cv, l, t, r, b, 6);
        EXPECT_EQ(s.painted(6), want);
    }
    // Equal corners still paint one pixel, unlike a zero-length line, which paints none.
    Small dot;
    bgi::Canvas cd = dot.canvas();
    bgi::canvas_rect(cd, 3, 3, 3, 3, 6);
    EXPECT_EQ(dot.painted(6), (Pixels{{3, 3}}));
}

TEST(Rect, ClipsEachEdge) {
    Small s;
    bgi::Canvas cv = s.canvas();
    bgi::canvas_rect(cv, -5, 2, INT_MAX, 5, 6);  // left and right edges off the picture
    Pixels want;
    // Only rows 2 and 5 are expected. A side edge that lies off the picture must vanish, not be
    // pulled in to column 0 or 7.
    for (int x = 0; x < 8; ++x) want.insert({x, 2}), want.insert({x, 5});
    EXPECT_EQ(s.painted(6), want);
    Small t;
    bgi::Canvas ct = t.canvas();
    bgi::canvas_rect(ct, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 6);  // around the picture
    EXPECT_TRUE(t.painted(6).empty());
}

TEST(Text, CellsAreBlackedAndGlyphsInTheColour) {
    // The picture starts in colour 5, so that a cell's black background can be told from pixels
    // the text never touched.
    Small s(40, 20, 5);
    bgi::Canvas cv = s.canvas();
    bgi::canvas_text(cv, 3, 4, "A\xB3", 14);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const int v = s.px[y * 40 + x];
            // Two 8 x 8 cells side by side from (3,4) cover columns 3..18 and rows 4..11.
            const bool in_cell = x >= 3 && x < 19 && y >= 4 && y < 12;
            if (!in_cell) {
                EXPECT_EQ(v, 5) << x << "," << y;
                continue;
            }
            const unsigned char byte = x < 11 ? 'A' : 0xB3;
            // The top bit of a glyph row is its leftmost pixel: at x = 12, (12 - 3) % 8 = 1
            // selects 0x40 in the second cell's row.
            const bool on = bgi::glyph(byte)[y - 4] & (0x80 >> ((x - 3) % 8));
            EXPECT_EQ(v, on ? 14 : 0) << x << "," << y;
        }
}

TEST(Text, ClipsAtEveryEdgeAndFarAway) {
    Small ref(24, 24);
    bgi::Canvas cr = ref.canvas();
    // At (8,8) the two cells take columns 8..23 and rows 8..15, so the reference holds the whole
    // text.
    bgi::canvas_text(cr, 8, 8, "Wg", 2);
    const struct {
        int x, y;
    } at[] = {{-4, -3}, {5, 20}, {20, 5}, {-13, 9}, {INT_MAX - 3, 0}, {INT_MIN, 0}, {0, INT_MIN}, {0, INT_MAX}};
    for (const auto &p : at) {
        Small s(24, 24);
        bgi::Canvas cv = s.canvas();
        bgi::canvas_text(cv, p.x, p.y, "Wg", 2);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // Maps a pixel back to the reference: with p.x = -4, column 0 corresponds to 0 + 4
                // + 8 = 12. The arithmetic is in long long because x - INT_MIN overflows an int.
                const long long rx = static_cast<long long>(x) - p.x + 8, ry = static_cast<long long>(y) - p.y + 8;
                const int want = rx >= 0 && rx < 24 && ry >= 0 && ry < 24 ? ref.px[ry * 24 + rx] : 0;
                ASSERT_EQ(s.px[y * 24 + x], want) << p.x << "," << p.y << " at " << x << "," << y;
            }
    }
}

TEST(Font, EveryGlyphDistinctAndPresentWhereNeeded) {
    const unsigned char polish[] = {0xA5, 0xB9, 0xC6, 0xE6, 0xCA, 0xEA, 0xA3, 0xB3, 0xD1,
                                    0xF1, 0xD3, 0xF3, 0x8C, 0x9C, 0x8F, 0x9F, 0xAF, 0xBF};
    std::set<int> want(std::begin(polish), std::end(polish));
    want.insert(0xB0);  // the degree sign
    for (int c = 0x20; c < 0x7F; ++c) want.insert(c);
    std::set<std::vector<std::uint8_t>> shapes;
    for (int c = 1; c < 256; ++c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Checked both ways: a listed byte must have a glyph, and any other byte from 1 to 255
        // must not.
        EXPECT_EQ(bgi::has_glyph(byte), want.count(c) == 1) << c;
        const std::uint8_t *g = bgi::glyph(byte);
        std::vector<std::uint8_t> rows(g, g + bgi::kGlyphSize);
        if (bgi::has_glyph(byte)) {
            // insert() reports false when the same eight rows are already in the set, which
            // exposes two bytes drawn alike.
            EXPECT_TRUE(shapes.insert(rows).second) << "byte " << c << " looks like another";
            EXPECT_EQ(c == ' ', std::all_of(rows.begin(), rows.end(), [](int r) { return r == 0; })) << c;
        }
    }
    // Bytes without a glyph show a placeholder unlike every glyph.
    const std::uint8_t *missing = bgi::glyph(0x7F);
    EXPECT_FALSE(shapes.count(std::vector<std::uint8_t>(missing, missing + 8)));
    EXPECT_EQ(std::vector<std::uint8_t>(missing, missing + 8),
              std::vector<std::uint8_t>(bgi::glyph(0x81), bgi::glyph(0x81) + 8));
}

TEST(Canvas, FillAndPixelClip) {
    Small s;
    bgi::Canvas cv = s.canvas();
    bgi::canvas_fill(cv, 17);  // low four bits: 1
    EXPECT_EQ(s.painted(1).size(), 64u);
    // One point past each edge, and one far away. Without clipping, (8,0) would land in memory on
    // the first pixel of the next row and show up as (0,1).
    for (auto [x, y] : {std::pair{-1, 0}, {8, 0}, {0, -1}, {0, 8}, {INT_MIN, INT_MAX}}) bgi::canvas_pixel(cv, x, y, 2);
    EXPECT_TRUE(s.painted(2).empty());
    bgi::canvas_pixel(cv, 7, 7, 2);
    EXPECT_EQ(s.painted(2), (Pixels{{7, 7}}));
}

}  // namespace
