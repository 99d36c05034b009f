// shape_test.cpp - the shape in words: the kinds in both languages, the
// number forms, and the crossings against a count made here from the
// curve's own points.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "reading/shape.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The places where the polyline through n points of the curve (over its
// whole period, or the half over which it runs one way when it runs back)
// crosses itself: non-neighbouring segments that cross, their crossing
// points merged within 1e-3.
int crossings_from_points(int p, int q, int phase, bool back) {
    // The count follows x = sin(p t + phi), y = sin(q t) directly and takes nothing from
    // shape_of(), so the two can check each other. The caller says through back whether the curve
    // retraces itself.
    const double phi = phase * kPi / 180;
    double from = 0.1234567, span = 2 * kPi;  // no vertex on a crossing
    // Under these two conditions the times t and c - t give the same point, so the curve turns
    // round at c / 2 and a span of pi from there covers it once. For 3:2 at 45 degrees, m = 1
    // gives c = 3 pi / 2 and p c + 2 phi = 5 pi, which fits, so the half starts at 3 pi / 4, in a
    // corner. Over the whole period every segment would lie on top of another.
    if (back) {
        // The time about which it runs back: q c = pi (2m + 1), p c + 2 phi = pi (mod 2 pi).
        for (int m = 0; m < q; ++m) {
            // std::remainder gives the signed distance to the nearest multiple of 2 pi, so a match
            // comes out near 0 from either side, and the tolerance below absorbs the rounding.
            const double c = kPi * (2 * m + 1) / q, rest = std::remainder(p * c + 2 * phi - kPi, 2 * kPi);
            if (std::fabs(rest) < 1e-9) from = c / 2, span = kPi;
        }
    }
    // The number of segments grows with the higher frequency, 18000 for 3:2, to keep them short.
    // The arrays hold one point more, the end of the last segment.
    const int n = 6000 * std::max(p, q);
    std::vector<double> x(n + 1), y(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = from + span * i / n;
        x[i] = std::sin(p * t + phi), y[i] = std::sin(q * t);
    }
    const int cells = 256;
    // Maps -1..1 to 0..255. A value of exactly 1 would give 256 and is clamped to 255, otherwise
    // the key cx * cells + cy would run into the next column of cells.
    auto cell = [&](double v) { return std::min(cells - 1, std::max(0, static_cast<int>((v + 1) / 2 * cells))); };
    std::map<int, std::vector<int>> grid;
    // A segment is filed under every cell its bounding box touches. Two segments that cross share
    // the cell holding the crossing, so comparing within cells is enough and avoids trying all
    // pairs. A pair may meet in several cells; the merging below removes the repeats.
    for (int i = 0; i < n; ++i)
        for (int cx = cell(std::min(x[i], x[i + 1])); cx <= cell(std::max(x[i], x[i + 1])); ++cx)
            for (int cy = cell(std::min(y[i], y[i + 1])); cy <= cell(std::max(y[i], y[i + 1])); ++cy) grid[cx * cells + cy].push_back(i);
    std::vector<std::pair<double, double>> found;
    for (const auto &[key, segs] : grid)
        for (std::size_t u = 0; u < segs.size(); ++u)
            for (std::size_t v = u + 1; v < segs.size(); ++v) {
                const int i = segs[u], j = segs[v];
                // Neighbours share an end point, which is not a crossing. On a closed curve the
                // first and last segments are neighbours too, but the half of a retraced curve has
                // two loose ends, so there that pair is tested.
                if (std::abs(i - j) <= 1 || (!back && std::abs(i - j) == n - 1)) continue;
                const double dx1 = x[i + 1] - x[i], dy1 = y[i + 1] - y[i], dx2 = x[j + 1] - x[j], dy2 = y[j + 1] - y[j];
                // The cross product of the two directions; near zero they are parallel and the
                // division below would be meaningless.
                const double d = dx1 * dy2 - dy1 * dx2;
                if (std::fabs(d) < 1e-15) continue;
                // The fractions along segments i and j at which their lines meet. Both must lie in
                // [0, 1): leaving out 1 gives a meeting at a vertex to the segment that starts
                // there.
                const double s = ((x[j] - x[i]) * dy2 - (y[j] - y[i]) * dx2) / d, r = ((x[j] - x[i]) * dy1 - (y[j] - y[i]) * dx1) / d;
                if (s < 0 || s >= 1 || r < 0 || r >= 1) continue;
                const double px = x[i] + s * dx1, py = y[i] + s * dy1;
                bool seen = false;
                // Crossings closer than 1e-3 in both x and y count as one, so a new case must have
                // its crossings further apart than that.
                for (const auto &f : found) seen = seen || (std::fabs(f.first - px) < 1e-3 && std::fabs(f.second - py) < 1e-3);
                if (!seen) found.push_back({px, py});
            }
    return static_cast<int>(found.size());
}

// The ratio is reduced first, so 2:2 at 180 reads as 1:1, and it is named with the larger number
// in front, so 1:2 reads as 2:1. A 1:1 ellipse leans by the sign of the phase's cosine: right at
// 30, left at 120, a circle at 270 where it is 0. 2:1 at 90 is x = 1 - 2 y * y, which meets the
// left side in two corners and the right side once.
TEST(Shape, KindsInBothLanguages) {
    const struct {
        int a, b, phase;
        const char *pl, *en;
    } cases[] = {
        {3, 2, 20, "Krzywa zamknięta: dotyka boków po 3 razy, góry i dołu po 2 razy, przecina się 7 razy; 3:2 kwinta.",
         "A closed curve: it touches the sides 3 times each and the top and bottom twice each, and crosses itself 7 times; 3:2 perfect fifth."},
        {1, 1, 0, "Odcinek: dotyka boków po 1 razie, góry i dołu po 1 razie, nie przecina się; 1:1 pryma.",
         "A segment: it touches the sides once each and the top and bottom once each, and does not cross itself; 1:1 unison."},
        {2, 2, 180, "Odcinek: dotyka boków po 1 razie, góry i dołu po 1 razie, nie przecina się; 1:1 pryma.",
         "A segment: it touches the sides once each and the top and bottom once each, and does not cross itself; 1:1 unison."},
        {1, 1, 270, "Okrąg: dotyka boków po 1 razie, góry i dołu po 1 razie, nie przecina się; 1:1 pryma.",
         "A circle: it touches the sides once each and the top and bottom once each, and does not cross itself; 1:1 unison."},
        {1, 1, 30, "Elipsa pochylona w prawo: dotyka boków po 1 razie, góry i dołu po 1 razie, nie przecina się; 1:1 pryma.",
         "An ellipse leaning to the right: it touches the sides once each and the top and bottom once each, and does not cross itself; 1:1 unison."},
        {3, 3, 120, "Elipsa pochylona w lewo: dotyka boków po 1 razie, góry i dołu po 1 razie, nie przecina się; 1:1 pryma.",
         "An ellipse leaning to the left: it touches the sides once each and the top and bottom once each, and does not cross itself; 1:1 unison."},
        {1, 2, 0, "Ósemka: dotyka boków po 1 razie, góry i dołu po 2 razy, przecina się 1 raz; 2:1 oktawa.",
         "A figure-eight: it touches the sides once each and the top and bottom twice each, and crosses itself once; 2:1 octave."},
        {2, 1, 90, "Łuk: dotyka lewego boku 2 razy, prawego 1 raz, góry i dołu po 1 razie, nie przecina się; 2:1 oktawa.",
         "An arc: it touches the left side twice, the right side once and the top and bottom once each, and does not cross itself; 2:1 octave."},
        {3, 2, 45, "Łuk otwarty: dotyka boków po 2 razy, góry 1 raz, dołu 2 razy, przecina się 1 raz; 3:2 kwinta.",
         "An open arc: it touches the sides twice each and the top once, the bottom twice, and crosses itself once; 3:2 perfect fifth."},
        {3, 1, 90, "Krzywa zamknięta: dotyka boków po 3 razy, góry i dołu po 1 razie, przecina się 2 razy; 3:1 kwinta + oktawa.",
         "A closed curve: it touches the sides 3 times each and the top and bottom once each, and crosses itself twice; 3:1 perfect fifth + octave."},
        {9, 10, 0, "Krzywa zamknięta: dotyka boków po 9 razy, góry i dołu po 10 razy, przecina się 161 razy; 10:9.",
         "A closed curve: it touches the sides 9 times each and the top and bottom 10 times each, and crosses itself 161 times; 10:9."},
        {5, 2, 45, "Łuk otwarty: dotyka boków po 3 razy, góry 2 razy, dołu 1 raz, przecina się 2 razy; 5:2 tercja wielka + oktawa.",
         "An open arc: it touches the sides 3 times each and the top twice, the bottom once, and crosses itself twice; 5:2 major third + octave."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(describe(c.a, c.b, c.phase, true), c.pl) << c.a << ":" << c.b << " at " << c.phase;
        EXPECT_EQ(describe(c.a, c.b, c.phase, false), c.en) << c.a << ":" << c.b << " at " << c.phase;
    }
}

TEST(Shape, CrossingsCountedAsTheCurvesPointsShowThem) {
    // Closed curves in general position cross 2pq - p - q times, those that
    // run back over themselves (p - 1)(q - 1) / 2 times.
    const struct {
        int p, q, phase;
        bool back;
    } cases[] = {
        {3, 2, 20, false}, {5, 4, 10, false}, {7, 3, 200, false}, {9, 10, 7, false}, {1, 2, 30, false}, {2, 1, 10, false},
        {3, 2, 45, true}, {3, 1, 0, true}, {5, 2, 45, true}, {4, 3, 150, true}, {1, 2, 45, true}, {7, 2, 45, true},
    };
    for (const auto &c : cases) {
        const Shape s = shape_of(c.p, c.q, c.phase);
        EXPECT_EQ(s.back, c.back) << c.p << ":" << c.q << " at " << c.phase;
        // Holds for ratios in lowest terms, as all of these are: 3:2 gives 12 - 5 = 7 when closed
        // and 2 * 1 / 2 = 1 when retraced. In lowest terms p and q are not both even, so the
        // halving is exact.
        const int formula = c.back ? (c.p - 1) * (c.q - 1) / 2 : 2 * c.p * c.q - c.p - c.q;
        EXPECT_EQ(s.crossings, formula) << c.p << ":" << c.q << " at " << c.phase;
        // The count is given the table's back, not the one shape_of() found, so a wrong flag there
        // cannot bend both sides alike.
        EXPECT_EQ(crossings_from_points(c.p, c.q, c.phase, c.back), s.crossings) << c.p << ":" << c.q << " at " << c.phase;
    }
}

}  // namespace
