// bode_plot.cpp - the Bode plot laid out, then written as SVG or drawn by cairo.
#include "snapshot/lab/bode_plot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "writers/cairo_calls.h"
#include "reading/numbers.h"
#include "writers/vector.h"
#include "writers/vector_parts.h"
#include "reading/pi.h"
#include "writers/words.h"

namespace plot {
namespace {

constexpr double kW = 960, kH = 780;
constexpr double kLeft = 100, kRight = kW - 40;  // the panels' sides
constexpr double kIconsTop = 60, kMostIcon = 64, kLeastIcon = 14;
// The rows are stacked from these: icons from 60 to at most 124, the gain panel from 170 to 410,
// the phase panel from 470 to 710. That leaves 70 of kH's 780 below for the decade labels and the
// axis title.
constexpr double kGainTop = 170, kPanel = 240, kPhaseTop = kGainTop + kPanel + 60;
// The program's colours: ground, axes, texts, curve; and on paper.
constexpr unsigned kGround = 0x000000, kAxes = 0x606060, kTextColour = 0xC0FFFF, kCurve = 0xFFFF00;
constexpr unsigned kPaperGround = 0xFFFFFF, kPaperAxes = 0x909090, kPaperInk = 0x000000;

struct Colours {
    unsigned ground, axes, text, curve;
};

// A number for an axis: no more decimals than the step needs, a decimal
// comma in Polish, the true minus sign.
std::string tick(double v, double step, bool polish) {
    // Two decimals are enough for the smallest step nice_step gives, 0.01.
    return numbers::decimal(v, step >= 1 ? 0 : step >= 0.1 ? 1 : 2, polish);
}

// 100 Hz, 1 kHz, 1,3 kHz: a tenth where it is not whole.
std::string hz_label(double hz, bool polish) {
    const double v = hz >= 1000 ? hz / 1000 : hz;
    // Within 0.05 of a whole number the tenth would say nothing: 1040 Hz is "1 kHz", 1300 Hz is
    // 1.3 kHz. From 100 on the tenth is dropped in any case.
    const bool whole = std::fabs(v - std::round(v)) < 0.05 || v >= 100;
    return tick(v, whole ? 1 : 0.1, polish) + (hz >= 1000 ? " kHz" : " Hz");
}

// A step between ticks, from 1, 2 and 5 times a power of ten (and 15, 30,
// 45, 90 for degrees), giving at most about six ticks over span.
double nice_step(double span, bool degrees) {
    const double steps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500};
    const double angles[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 45, 90, 180, 360, 720};
    // The steps rise, so the first that cuts span into six parts or fewer is the finest allowed.
    // 20 dB gives 5 (20 / 2 is 10, 20 / 5 is 4); 100 degrees give 30 (100 / 15 is over 6). Keep
    // both tables in ascending order.
    if (degrees) {
        for (double s : angles)
            if (span / s <= 6) return s;
        return 1440;
    }
    for (double s : steps)
        if (span / s <= 6) return s;
    return 1000;
}

// A panel: its frame, its ticks and grid, its values against frequency.
struct Axis {
    double lo, hi;  // the value at the panel's bottom and top
    double top, height;
    // Page y grows downwards, so hi lies at top. With top 170, height 240 and an axis from -20 to
    // 0, the value -5 falls at 170 + 240 * 5 / 20 = 230. hi must differ from lo.
    double y(double v) const { return top + height * (hi - v) / (hi - lo); }
};

struct Layout {
    double lo, hi;  // log10 of the frequencies at the panels' sides
    // The frequency must be above 0 for its logarithm. With sides at 2 and 4 (100 Hz and 10 kHz),
    // 1 kHz falls in the middle, at 100 + 820 / 2 = 510.
    double x(double hz) const { return kLeft + (kRight - kLeft) * (std::log10(hz) - lo) / (hi - lo); }
};

void rect(Plot &p, double x0, double y0, double x1, double y1, unsigned rgb, double width = 1) {
    // The first corner is repeated at the end, because an unfilled Line is stroked as an open
    // path.
    p.lines.push_back(Line{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, rgb, width});
}

void line(Plot &p, double x0, double y0, double x1, double y1, unsigned rgb, double width = 1) {
    p.lines.push_back(Line{{{x0, y0}, {x1, y1}}, rgb, width});
}

// A panel of values v with their half-widths pm, weak ones kept at the
// edge; a step with nothing measured (x lost, y silent) left out.
void panel(Plot &p, const Colours &c, const Layout &l, double top, const std::vector<const bode::Step *> &steps,
           double bode::Step::*value, double bode::Step::*pm, bool degrees, const std::string &title, bool polish) {
    // The range starts inside out, so lo > hi afterwards means that no step has set it. Firm steps
    // count with their whole intervals.
    double lo = 1e300, hi = -1e300;
    for (const bode::Step *s : steps)
        if (!s->weak) lo = std::min(lo, s->*value - s->*pm), hi = std::max(hi, s->*value + s->*pm);
    // With weak steps alone, their bare values set the range, without their half-widths. If no
    // step is shown either, the range falls to 0 and is widened below.
    if (lo > hi)
        for (const bode::Step *s : steps)
            if (s->shown()) lo = std::min(lo, s->*value), hi = std::max(hi, s->*value);
    if (lo > hi) lo = hi = 0;
    const double least = degrees ? 10 : 1;
    // A flat curve still gets a range of 1 dB or 10 degrees about its middle, so noise is not
    // blown up to the panel's height. All steps at 0 dB give -0.5 to 0.5, a step of 0.2 and an
    // axis from -0.6 to 0.6.
    if (hi - lo < least) {
        const double mid = (hi + lo) / 2;
        lo = mid - least / 2, hi = mid + least / 2;
    }
    const double step = nice_step(hi - lo, degrees);
    // The ends are rounded outwards to whole steps, so the values that set the range stay inside
    // and a tick falls on each edge.
    Axis a{std::floor(lo / step) * step, std::ceil(hi / step) * step, top, kPanel};
    if (a.hi - a.lo < step) a.hi = a.lo + step;
    // v gathers rounding error as it is added up; the half step of slack keeps the top tick from
    // being lost to it.
    for (double v = a.lo; v <= a.hi + step / 2; v += step) {
        const double y = a.y(v);
        line(p, kLeft, y, kRight, y, c.axes, 0.5);
        p.texts.push_back(Text{kLeft - 8, y + 4, 12, 1, c.text, tick(v, step, polish)});
    }
    rect(p, kLeft, top, kRight, top + kPanel, c.axes);
    // The decades, and between them their multiples, as the grid.
    for (int d = static_cast<int>(std::floor(l.lo)); d <= static_cast<int>(std::ceil(l.hi)); ++d)
        for (int m = 1; m <= 9; ++m) {
            const double hz = m * std::pow(10.0, d), x = l.x(hz);
            // The loops run over whole decades, so multiples beyond the sides are skipped here.
            // The small tolerance keeps a line that falls exactly on a side.
            if (x < kLeft - 1e-6 || x > kRight + 1e-6) continue;
            line(p, x, top, x, top + kPanel, c.axes, m == 1 ? 0.8 : 0.3);
        }
    p.texts.push_back(Text{kLeft, top - 10, 14, -1, c.text, title});
    // The steps: a line through them, each with its interval.
    Line through{{}, c.curve, 1.5};
    // Weak steps have no say in the range when there are firm ones, so their values and intervals
    // can lie beyond it. They are pinned to the panel's edge instead of being drawn over its
    // neighbours.
    auto clamp = [&a](double v) { return std::clamp(v, a.lo, a.hi); };
    for (const bode::Step *s : steps) {
        if (!s->shown()) continue;
        const double x = l.x(s->hz), y = a.y(clamp(s->*value));
        through.points.emplace_back(x, y);
        const double y0 = a.y(clamp(s->*value - s->*pm)), y1 = a.y(clamp(s->*value + s->*pm));
        line(p, x, y0, x, y1, c.curve, 1);
        line(p, x - 3, y0, x + 3, y0, c.curve, 1);
        line(p, x - 3, y1, x + 3, y1, c.curve, 1);
        const double r = 3;
        // A firm step's mark is a filled square, a weak one's only an outline.
        Line mark{{{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}, {x - r, y - r}}, c.curve, 1, !s->weak};
        p.lines.push_back(mark);
    }
    // Lines are painted in the order they are added, so the curve goes over the marks. A step left
    // out makes no gap: its neighbours are joined directly.
    p.lines.push_back(through);
}

// A step's figure: x = sin t, y = g sin(t + angle), the larger of the two
// filling the square, about its axes.
void figure(Plot &p, const Colours &c, double cx, double cy, double side, const bode::Step &s) {
    const double half = side / 2;
    p.lines.push_back(Line{{{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}},
                           c.ground, 0, true});
    line(p, cx - half, cy, cx + half, cy, c.axes, 0.5);
    line(p, cx, cy - half, cx, cy + half, c.axes, 0.5);
    if (!s.shown()) return;  // x lost or y silent: no figure was measured
    // The gain in dB becomes an amplitude ratio, and the larger amplitude is scaled to r, nine
    // tenths of the half side. At about 6 dB g is 2, so y reaches r and x only r / 2; at about -6
    // dB it is the other way round.
    const double g = std::pow(10.0, s.gain_db / 20), big = std::max(1.0, g), r = half * 0.9;
    Line curve{{}, c.curve, 1};
    const double a = s.angle * kPi / 180;
    // Both ends are included, so the 97th point falls on the first and closes the curve.
    for (int i = 0; i <= 96; ++i) {
        const double t = 2 * kPi * i / 96;
        // y is subtracted because the page's y grows downwards while the signal's grows upwards.
        curve.points.emplace_back(cx + r * std::sin(t) / big, cy - r * g * std::sin(t + a) / big);
    }
    p.lines.push_back(curve);
}

}  // namespace

Plot bode_plot(const bode::Bode &b, bool polish, bool paper) {
    const Colours c = paper ? Colours{kPaperGround, kPaperAxes, kPaperInk, kPaperInk} : Colours{kGround, kAxes, kTextColour, kCurve};
    Plot p;
    p.w = kW, p.h = kH, p.ground = c.ground;
    p.title = snapshot::say_in(polish, snapshot::Say::BodeTitle);
    p.description = snapshot::say_in(polish, snapshot::Say::BodeDescription);
    p.lang = polish ? "pl" : "en";
    std::vector<const bode::Step *> steps;
    for (const bode::Step &s : b.steps) steps.push_back(&s);
    // Pointers are sorted, so the caller's Bode stays as it is. Steps at the same frequency keep
    // their measured order.
    std::stable_sort(steps.begin(), steps.end(), [](const bode::Step *x, const bode::Step *y) { return x->hz < y->hz; });
    // The logarithms below need a first and a last step. Without any, the plot is bare ground with
    // its title and description set but no heading drawn.
    if (steps.empty()) return p;
    double lo = std::log10(steps.front()->hz), hi = std::log10(steps.back()->hz);
    // The least span keeps a margin even for a single frequency, where Layout::x would otherwise
    // divide by zero. 100 Hz alone gives sides at 1.988 and 2.012, and its step in the middle.
    const double span = std::max(hi - lo, 0.3);
    lo -= 0.04 * span, hi += 0.04 * span;
    const Layout l{lo, hi};
    p.texts.push_back(Text{kW / 2, 30, 18, 0, c.text, p.title});
    // The figures, in a row by frequency; where they would be too small, every so many.
    const double width = kRight - kLeft;
    const std::size_t n = steps.size();
    // The figures are thinned until each square has at least 14 of side, which allows 45 across
    // the 820 of width. 100 steps need every third: 34 figures in cells of about 24.
    std::size_t every = 1;
    while (width / std::ceil(static_cast<double>(n) / every) - 4 < kLeastIcon) ++every;
    // Rounded up like the loop's ceil, so the last index, (shown - 1) * every, stays below n: 33 *
    // 3 = 99 of 100.
    const std::size_t shown = (n + every - 1) / every;
    const double cell = width / static_cast<double>(shown), side = std::min(kMostIcon, cell - 4);
    for (std::size_t i = 0; i < shown; ++i) {
        const bode::Step &s = *steps[i * every];
        const double cx = kLeft + cell * (static_cast<double>(i) + 0.5);
        figure(p, c, cx, kIconsTop + side / 2, side, s);
        // A label needs a cell of 44, so from 19 figures on they go without.
        if (cell >= 44) p.texts.push_back(Text{cx, kIconsTop + side + 14, 10, 0, c.text, hz_label(s.hz, polish)});
    }
    // One function draws both panels; the member pointers choose the value and its half-width.
    panel(p, c, l, kGainTop, steps, &bode::Step::gain_db, &bode::Step::gain_pm_db, false,
          snapshot::say_in(polish, snapshot::Say::BodeGain), polish);
    panel(p, c, l, kPhaseTop, steps, &bode::Step::angle, &bode::Step::angle_pm, true,
          snapshot::say_in(polish, snapshot::Say::BodeAngle), polish);
    // The frequency axis: each decade labelled, or the ends where no decade falls inside.
    const double bottom = kPhaseTop + kPanel;
    int labelled = 0;
    for (int d = static_cast<int>(std::floor(lo)); d <= static_cast<int>(std::ceil(hi)); ++d) {
        const double hz = std::pow(10.0, d), x = l.x(hz);
        if (x < kLeft - 1e-6 || x > kRight + 1e-6) continue;
        p.texts.push_back(Text{x, bottom + 18, 12, 0, c.text, hz_label(hz, polish)});
        ++labelled;
    }
    // Steps from 200 to 700 Hz, for one, have no power of ten between the sides, and the axis
    // would bear no number.
    if (!labelled) {
        p.texts.push_back(Text{l.x(steps.front()->hz), bottom + 18, 12, 0, c.text, hz_label(steps.front()->hz, polish)});
        p.texts.push_back(Text{l.x(steps.back()->hz), bottom + 18, 12, 0, c.text, hz_label(steps.back()->hz, polish)});
    }
    p.texts.push_back(Text{(kLeft + kRight) / 2, bottom + 42, 14, 0, c.text, snapshot::say_in(polish, snapshot::Say::BodeFrequency)});
    return p;
}

using vector::hex;
using vector::num;
using vector::xml;

bool write_svg(std::FILE *out, const Plot &p) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    num(p.w) + "\" height=\"" + num(p.h) + "\" viewBox=\"0 0 " + num(p.w) + " " + num(p.h) + "\">\n<title>" +
                    xml(p.title) + "</title>\n<desc xml:lang=\"" + p.lang + "\">" + xml(p.description) + "</desc>\n<rect width=\"" + num(p.w) +
                    "\" height=\"" + num(p.h) + "\" fill=\"" + hex(p.ground) + "\"/>\n";
    for (const Line &l : p.lines) {
        std::string d;
        for (std::size_t i = 0; i < l.points.size(); ++i)
            d += (i ? " L" : "M") + num(l.points[i].first) + " " + num(l.points[i].second);
        // A filled path is closed by Z and has no stroke, so its width has no effect.
        s += l.filled ? "<path d=\"" + d + " Z\" fill=\"" + hex(l.rgb) + "\"/>\n"
                      : "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + hex(l.rgb) + "\" stroke-width=\"" + num(l.width) +
                            "\" stroke-linejoin=\"round\"/>\n";
    }
    for (const Text &t : p.texts)
        s += "<text x=\"" + num(t.x) + "\" y=\"" + num(t.y) + "\" font-family=\"sans-serif\" font-size=\"" + num(t.size) +
             "\" text-anchor=\"" + (t.anchor < 0 ? "start" : t.anchor == 0 ? "middle" : "end") + "\" fill=\"" + hex(t.rgb) +
             "\">" + xml(t.text) + "</text>\n";
    s += "</svg>\n";
    // Cleared so that after a short write errno speaks of this write and not of an earlier call.
    errno = 0;
    return std::fwrite(s.data(), 1, s.size(), out) == s.size();
}

namespace {

// Paints in write_svg's order, ground, lines, then texts, so that both outputs cover the same
// things.
void draw(cairo_t *cr, const Plot &p) {
    const Cairo &c = cairo();
    cairo_rgb(cr, p.ground);
    c.cairo_rectangle(cr, 0, 0, p.w, p.h);
    c.cairo_fill(cr);
    c.cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Line &l : p.lines) {
        // A panel with no step shown leaves its curve without points, and points[0] below needs
        // one.
        if (l.points.empty()) continue;
        cairo_rgb(cr, l.rgb);
        c.cairo_move_to(cr, l.points[0].first, l.points[0].second);
        for (std::size_t i = 1; i < l.points.size(); ++i) c.cairo_line_to(cr, l.points[i].first, l.points[i].second);
        if (l.filled) {
            c.cairo_close_path(cr);
            c.cairo_fill(cr);
        } else {
            c.cairo_set_line_width(cr, l.width);
            c.cairo_stroke(cr);
        }
    }
    c.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const Text &t : p.texts) {
        c.cairo_set_font_size(cr, t.size);
        cairo_text_extents_t e;
        // Cairo's text has no anchor, so the start is worked out from the text's advance. The font
        // size must be set first, as the advance depends on it: a right-anchored text at 92 with
        // an advance of 40 starts at 52.
        c.cairo_text_extents(cr, t.text.c_str(), &e);
        const double x = t.anchor < 0 ? t.x : t.anchor == 0 ? t.x - e.x_advance / 2 : t.x - e.x_advance;
        cairo_rgb(cr, t.rgb);
        c.cairo_move_to(cr, x, t.y);
        c.cairo_show_text(cr, t.text.c_str());
    }
}

}  // namespace

// Ask this before write_bode for PNG or PDF, which calls cairo without looking at found; SVG does
// not use it. why is written only on failure.
bool available(std::string *why) {
    if (!cairo().found) *why = cairo().library.error();
    return cairo().found;
}

bool write_bode(std::FILE *out, Kind kind, const bode::Bode &b, bool polish, bool paper, long long source_date) {
    const Plot p = bode_plot(b, polish, paper);
    if (kind == Kind::Svg) return write_svg(out, p);
    const Cairo &c = cairo();
    errno = 0;
    cairo_surface_t *surface;
    if (kind == Kind::Pdf) {
        surface = vector::pdf_surface(out, p.w, p.h, p.title, p.description, source_date);
    } else {
        surface = c.cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(p.w), static_cast<int>(p.h));
    }
    cairo_t *cr = c.cairo_create(surface);
    draw(cr, p);
    // A cairo context keeps its first error, so one look after the drawing covers every call in
    // draw.
    bool ok = c.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    if (kind == Kind::Pdf) c.cairo_show_page(cr);
    c.cairo_destroy(cr);
    if (kind == Kind::Png) ok = ok && c.cairo_surface_write_to_png_stream(surface, cairo_to_file, out) == CAIRO_STATUS_SUCCESS;
    // Finishing a PDF surface writes out what is still pending, so its status is read after this
    // and before the surface is destroyed.
    c.cairo_surface_finish(surface);
    ok = ok && c.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    c.cairo_surface_destroy(surface);
    // Cairo can fail without setting errno; EIO then gives the caller an error to report.
    if (!ok && !errno) errno = EIO;
    return ok;
}

}  // namespace plot
