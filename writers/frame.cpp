// frame.cpp - the viewer's frame as the snapshot tool writes it.
#include "writers/frame.h"

#include <string>

#include "bgi/graphics.h"
#include "bgi/headless/headless.h"
#include "bgi/keys.h"
#include "reading/shape.h"
#include "viewer/trevin.h"
#include "viewer/viewer.h"
#include "writers/words.h"

namespace frame {
namespace {

// The help lines, as the trace sees them drawn in the curve's colour.
std::vector<std::string> g_help;
int g_traced_colour = 0;

void collect_help(const bgi::Call &call) {
    if (call.op == bgi::Op::Colour) g_traced_colour = call.v[0];
    if (call.op == bgi::Op::Text && g_traced_colour == kCurveColour) g_help.push_back(bgi::utf8_from_cp1250(call.text));
}

}  // namespace

// The frame as written: whole, or the square around the curve.
bgi::Canvas shown(const bgi::Canvas &c, bool icon) {
    if (!icon) return c;
    return bgi::Canvas{c.px + kIconTop * c.stride + kIconLeft, kIconSide, kIconSide, c.stride};
}

// The frame just drawn, as vectors: the curve through the points that
// rysuj_wykres draws, before they are truncated to pixels, and the axes
// and texts of the same frame drawn again without the curve, by the
// viewer's own parts as klatka calls them (the help lines in the colour the
// curve leaves).
vector::Figure figure_of_frame(bool icon, bool paper, bool polish) {
    vector::Figure f;
    f.area = icon ? bgi::Rect{kIconLeft, kIconTop, kIconSide, kIconSide}
                  : bgi::Rect{0, 0, bgi::headless::picture().w, bgi::headless::picture().h};
    f.paper = paper;
    f.curve_colour = kCurveColour;
    curve_points([](double x, double y, bool, void *curve) {
        static_cast<std::vector<vector::Point> *>(curve)->push_back(vector::Point{screen_x(x), screen_y(y)});
    }, &f.curve);
    g_help.clear();
    bgi::headless::set_trace(collect_help);
    cleardevice();
    uklad(kAxesColour);
    setcolor(kCurveColour);
    opis();
    bgi::headless::set_trace(nullptr);
    if (!icon) f.help = g_help;  // an icon shows no help lines
    vector::add_pixels(f, bgi::headless::picture(), kAxesColour);
    const State s = current_state();
    f.title = "a = " + std::to_string(s.a) + ", b = " + std::to_string(s.b) + ", fi_st = " + std::to_string(s.fi_st);
    f.description = describe(s.a, s.b, s.fi_st, polish);
    f.lang = polish ? "pl" : "en";
    return f;
}

// The frame for print, every pixel in its colour on paper.
bgi::Canvas on_paper(const bgi::Canvas &c, std::vector<std::uint8_t> &keep) {
    keep.resize(static_cast<std::size_t>(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            keep[static_cast<std::size_t>(y) * c.w + x] =
                static_cast<std::uint8_t>(vector::paper_colour(c.px[static_cast<long long>(y) * c.stride + x]));
    return bgi::Canvas{keep.data(), c.w, c.h, c.w};
}

}  // namespace frame
