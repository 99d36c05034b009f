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
#include "shape.h"

#include <cmath>
#include <numeric>
#include <vector>

#include "interval.h"
#include "pi.h"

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

std::string times(int n, bool polish) {
    if (polish) return std::to_string(n) + (n == 1 ? " raz" : " razy");
    return n == 1 ? "once" : n == 2 ? "twice" : std::to_string(n) + " times";
}

// "dotyka boków po 3 razy" / "it touches the sides 3 times each", or each
// side on its own where they differ.
std::string touches(int one, int other, const char *pl_both, const char *pl_one, const char *pl_other,
                    const char *en_both, const char *en_one, const char *en_other, bool polish) {
    if (one == other)  // "po 1 razie", "po 3 razy"; "once each", "twice each", "3 times each"
        return polish ? std::string(pl_both) + " po " + (one == 1 ? "1 razie" : times(one, true))
                      : std::string(en_both) + " " + times(one, false) + " each";
    return polish ? std::string(pl_one) + " " + times(one, true) + ", " + pl_other + " " + times(other, true)
                  : std::string(en_one) + " " + times(one, false) + ", " + en_other + " " + times(other, false);
}

}  // namespace

std::string describe(int a, int b, int phase, bool polish) {
    const Shape s = shape_of(a, b, phase);
    std::string kind;
    switch (s.kind) {
        case Shape::Segment: kind = polish ? "Odcinek" : "A segment"; break;
        case Shape::Circle: kind = polish ? "Okrąg" : "A circle"; break;
        case Shape::Ellipse:
            kind = polish ? (s.leans > 0 ? "Elipsa pochylona w prawo" : "Elipsa pochylona w lewo")
                          : (s.leans > 0 ? "An ellipse leaning to the right" : "An ellipse leaning to the left");
            break;
        case Shape::FigureEight: kind = polish ? "Ósemka" : "A figure-eight"; break;
        case Shape::Arc: kind = polish ? "Łuk" : "An arc"; break;
        case Shape::Closed: kind = polish ? "Krzywa zamknięta" : "A closed curve"; break;
        case Shape::OpenArc: kind = polish ? "Łuk otwarty" : "An open arc"; break;
    }
    const std::string sides = touches(s.left, s.right, "boków", "lewego boku", "prawego", "the sides", "the left side",
                                      "the right side", polish);
    const std::string ends = touches(s.top, s.bottom, "góry i dołu", "góry", "dołu", "the top and bottom", "the top",
                                     "the bottom", polish);
    const std::string crossing = s.crossings == 0 ? (polish ? "nie przecina się" : "does not cross itself")
                                 : polish        ? "przecina się " + times(s.crossings, true)
                                                 : "crosses itself " + times(s.crossings, false);
    const std::string interval = interval_name(a, b, polish);
    if (polish) return kind + ": dotyka " + sides + ", " + ends + ", " + crossing + "; " + interval + ".";
    return kind + ": it touches " + sides + " and " + ends + ", and " + crossing + "; " + interval + ".";
}
