// shape.cpp - the shape in words.
//
// For a : b reduced to p : q, x = sin(p t + phi), y = sin(q t). The curve
// runs back over itself when, for some c, the point at c - s is the point
// at s for every s: q c = pi (2m + 1) and p c + 2 phi = pi (mod 2 pi). Two
// times t1 != t2 give one point where sin(q t1) = sin(q t2) and
// sin(p t1 + phi) = sin(p t2 + phi): with t2 - t1 a multiple of 2 pi / q and
// p (t1 + t2) + 2 phi = pi, or t2 - t1 a multiple of 2 pi / p and
// q (t1 + t2) = pi (mod 2 pi). Those solutions are found exactly, the
// pairs that are the curve running back (t2 = c - t1) are left out, and the
// places are counted: where several crossings meet at one place, that
// place counts once.
#include "reading/shape.h"

#include <cmath>
#include <numeric>
#include <vector>

#include "reading/interval.h"
#include "reading/pi.h"
#include "reading/texts.h"

namespace {

constexpr double kNear = 1e-7;  // two points closer than this are one place


double wrap_2pi(double t) {
    t = std::fmod(t, 2 * kPi);
    return t < 0 ? t + 2 * kPi : t;
}

struct Point {
    double x, y;
};

// Points counted as places: each once.
int places(const std::vector<Point> &points) {
    std::vector<Point> seen;
    for (const Point &p : points) {
        bool found = false;
        for (const Point &q : seen) found = found || (std::fabs(p.x - q.x) < kNear && std::fabs(p.y - q.y) < kNear);
        if (!found) seen.push_back(p);
    }
    return static_cast<int>(seen.size());
}

// Whether t1 and t2 are one time, modulo the period.
bool same_time(double t1, double t2) {
    const double d = wrap_2pi(t1 - t2);
    return d < 1e-9 || 2 * kPi - d < 1e-9;
}

}  // namespace

Shape shape_of(int a, int b, int phase) {
    const int g = std::gcd(a, b), p = a / g, q = b / g;
    const double phi = phase * kPi / 180;
    auto at = [&](double t) { return Point{std::sin(p * t + phi), std::sin(q * t)}; };
    Shape s{};
    // The times c about which it runs back, if any.
    std::vector<double> back;
    for (int m = 0; m < q; ++m) {
        const double c = kPi * (2 * m + 1) / q;
        const double rest = std::fmod(p * c + 2 * phi - kPi, 2 * kPi);
        if (std::fabs(rest) < 1e-9 || std::fabs(std::fabs(rest) - 2 * kPi) < 1e-9) back.push_back(c);
    }
    s.back = !back.empty();
    // Touching the frame: x = +-1 at p t + phi = +-pi/2 (mod 2 pi), y = +-1 at q t = +-pi/2.
    std::vector<Point> right, left, top, bottom;
    for (int k = 0; k < p; ++k) {
        right.push_back(at((kPi / 2 - phi + 2 * kPi * k) / p));
        left.push_back(at((-kPi / 2 - phi + 2 * kPi * k) / p));
    }
    for (int k = 0; k < q; ++k) {
        top.push_back(at((kPi / 2 + 2 * kPi * k) / q));
        bottom.push_back(at((-kPi / 2 + 2 * kPi * k) / q));
    }
    s.right = places(right), s.left = places(left), s.top = places(top), s.bottom = places(bottom);
    // Crossing itself: the two families of pairs.
    std::vector<std::pair<double, double>> pairs;
    for (int k = 1; k < q; ++k)
        for (int j = 0; j < 2 * p; ++j) {
            const double t1 = (kPi - 2 * phi + 2 * kPi * j - 2 * kPi * p * k / q) / (2 * p);
            pairs.push_back({t1, t1 + 2 * kPi * k / q});
        }
    for (int j = 1; j < p; ++j)
        for (int k = 0; k < 2 * q; ++k) {
            const double t1 = (kPi + 2 * kPi * k - 2 * kPi * q * j / p) / (2 * q);
            pairs.push_back({t1, t1 + 2 * kPi * j / p});
        }
    std::vector<Point> crossings;
    for (const auto &[t1, t2] : pairs) {
        if (same_time(t1, t2)) continue;
        bool running_back = false;
        for (double c : back) running_back = running_back || same_time(t2, c - t1) || same_time(t1, c - t1);
        if (running_back) continue;
        const Point one = at(t1), two = at(t2);
        if (std::fabs(one.x - two.x) > kNear || std::fabs(one.y - two.y) > kNear) continue;
        crossings.push_back(one);
    }
    s.crossings = places(crossings);
    if (p == 1 && q == 1) {
        s.kind = s.back ? Shape::Segment : std::fabs(std::cos(phi)) < 1e-9 ? Shape::Circle : Shape::Ellipse;
        if (s.kind == Shape::Ellipse) s.leans = std::cos(phi) > 0 ? 1 : -1;
    } else if (p * q == 2) {
        s.kind = s.back ? Shape::Arc : Shape::FigureEight;
    } else {
        s.kind = s.back ? Shape::OpenArc : Shape::Closed;
    }
    return s;
}

namespace {

using texts::Text;

// "3 razy", "once", "twice", "3 times".
std::string times(int n, bool polish) {
    return n == 1 ? texts::text(polish, Text::Once) : n == 2 ? texts::text(polish, Text::Twice)
                                                            : texts::text(polish, Text::Times, {std::to_string(n)});
}

// "dotyka boków po 3 razy" / "it touches the sides 3 times each", or each
// side on its own where they differ.
std::string touches(int one, int other, Text both, Text first, Text second, bool polish) {
    if (one == other)  // "po 1 razie", "po 3 razy"; "once each", "twice each", "3 times each"
        return texts::text(polish, Text::BothEach,
                           {texts::text(polish, both), one == 1 ? texts::text(polish, Text::OnceEach) : times(one, polish)});
    return texts::text(polish, Text::Apart,
                       {texts::text(polish, first), times(one, polish), texts::text(polish, second), times(other, polish)});
}

}  // namespace

std::string describe(int a, int b, int phase, bool polish) {
    const Shape s = shape_of(a, b, phase);
    Text kind = Text::Closed;
    switch (s.kind) {
        case Shape::Segment: kind = Text::Segment; break;
        case Shape::Circle: kind = Text::Circle; break;
        case Shape::Ellipse: kind = s.leans > 0 ? Text::EllipseRight : Text::EllipseLeft; break;
        case Shape::FigureEight: kind = Text::FigureEight; break;
        case Shape::Arc: kind = Text::Arc; break;
        case Shape::Closed: kind = Text::Closed; break;
        case Shape::OpenArc: kind = Text::OpenArc; break;
    }
    const std::string sides = touches(s.left, s.right, Text::Sides, Text::LeftSide, Text::RightSide, polish);
    const std::string ends = touches(s.top, s.bottom, Text::TopAndBottom, Text::Top, Text::Bottom, polish);
    const std::string crossing = s.crossings == 0 ? texts::text(polish, Text::NoCrossing)
                                                  : texts::text(polish, Text::Crosses, {times(s.crossings, polish)});
    return texts::text(polish, Text::Description, {texts::text(polish, kind), sides, ends, crossing, interval_name(a, b, polish)});
}
