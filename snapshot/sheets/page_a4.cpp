// page_a4.cpp - the A4 page's layout, then SVG or cairo's PDF.
#include "snapshot/sheets/page_a4.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "writers/vector_parts.h"

namespace page {
namespace {

constexpr double kText = 14;                 // the caption's and the title's size, pt
constexpr double kTextRoom = 3 * kText;      // the room a line of them takes
constexpr unsigned kPage = 0xFFFFFF, kInk = 0x000000;

// Where w x h goes: scaled to fit the room within the margins from top
// down, less the room below it, centred across; kStroke in from each side,
// so that no line drawn on its edge reaches into a margin.
constexpr double kStroke = 1.5;
// The top left corner of the drawing on the page, in points, and how many points one unit of the
// drawing becomes.
struct Place {
    double x, y, scale;
};
// The smaller ratio wins, so the whole drawing fits and keeps its proportions; w and h must be
// above zero, as both divide. Only the width left over is shared out, and spare height stays below
// the drawing. With a room of 500 x 600 and a drawing of 250 x 400, s is min(2, 1.5) = 1.5, the
// drawing is 375 wide and x lies 62.5 in from the room's left edge.
Place place(double w, double h, double top, double below) {
    const double room_w = kWidth - 2 * (kMargin + kStroke), room_h = kHeight - kMargin - kStroke - top - below;
    const double s = std::min(room_w / w, room_h / h);
    return {kMargin + kStroke + (room_w - w * s) / 2, top + kStroke, s};
}

// Opens the svg element and leaves it open: the caller has to append the closing tag. The size is
// given in millimetres and the viewBox in kWidth x kHeight, so what follows can use the same page
// coordinates as the PDF. The title and description are escaped here, but lang goes in as it is
// and must be a plain language code.
std::string head(const std::string &title, const std::string &desc, const std::string &lang) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" "
           "height=\"297mm\" viewBox=\"0 0 " + vector::num(kWidth) + " " + vector::num(kHeight) + "\">\n<title>" +
           vector::xml(title) + "</title>\n<desc xml:lang=\"" + lang + "\">" + vector::xml(desc) + "</desc>\n<rect width=\"" +
           vector::num(kWidth) + "\" height=\"" + vector::num(kHeight) + "\" fill=\"" + vector::hex(kPage) + "\"/>\n";
}

// y is the baseline. The viewer does the centring through text-anchor, so nothing is measured
// here, unlike in pdf_text.
std::string text(double y, const std::string &t) {
    return "<text x=\"" + vector::num(kWidth / 2) + "\" y=\"" + vector::num(y) + "\" font-family=\"sans-serif\" font-size=\"" +
           vector::num(kText) + "\" text-anchor=\"middle\" fill=\"" + vector::hex(kInk) + "\">" + vector::xml(t) + "</text>\n";
}

// The pupil's name line, under the title: its words, then a line to the margin.
constexpr double kNameY = kMargin + kText + kTextRoom, kNameLineX = kMargin + 10 * kText;

// The line starts at kNameLineX however long the words are, so they have to fit in 10 * kText =
// 140 pt or they run into it. Changes here belong in pdf_name_line too.
std::string svg_name_line(const std::string &words) {
    if (words.empty()) return "";
    return "<text x=\"" + vector::num(kMargin) + "\" y=\"" + vector::num(kNameY) + "\" font-family=\"sans-serif\" font-size=\"" +
           vector::num(kText) + "\" fill=\"" + vector::hex(kInk) + "\">" + vector::xml(words) + "</text>\n<path d=\"M" +
           vector::num(kNameLineX) + " " + vector::num(kNameY) + "H" + vector::num(kWidth - kMargin) + "\" stroke=\"" +
           vector::hex(kInk) + "\" stroke-width=\"0.5\"/>\n";
}

// The room the sheet's title and any name line take above it.
double sheet_top(const vector::Sheet &s) { return kMargin + (s.name_line.empty() ? 1 : 2) * kTextRoom; }

// SVG applies the list from right to left: the origin ox, oy is moved to zero, then scaled, then
// put at its place. With ox 10, scale 2 and p.x 50, a point at x 15 goes to 5, 10 and then 60. The
// caller closes the group.
std::string group(const Place &p, double ox, double oy) {
    return "<g transform=\"translate(" + vector::num(p.x) + " " + vector::num(p.y) + ") scale(" + vector::num(p.scale) +
           ") translate(" + vector::num(-ox) + " " + vector::num(-oy) + ")\">\n";
}

// A line of text centred across the page, its baseline at y.
void pdf_text(cairo_t *cr, double y, const std::string &t) {
    const Cairo &c = cairo();
    c.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    c.cairo_set_font_size(cr, kText);
    cairo_text_extents_t e;
    // Measured with the face and size set just above, so those calls must come first.
    c.cairo_text_extents(cr, t.c_str(), &e);
    cairo_rgb(cr, kInk);
    c.cairo_move_to(cr, kWidth / 2 - e.x_advance / 2, y);
    c.cairo_show_text(cr, t.c_str());
}

void pdf_name_line(cairo_t *cr, const std::string &words) {
    if (words.empty()) return;
    const Cairo &c = cairo();
    c.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    c.cairo_set_font_size(cr, kText);
    cairo_rgb(cr, kInk);
    c.cairo_move_to(cr, kMargin, kNameY);
    c.cairo_show_text(cr, words.c_str());
    c.cairo_set_line_width(cr, 0.5);
    // Showing the words moved the current point to their end; this starts the line at its fixed
    // place instead.
    c.cairo_move_to(cr, kNameLineX, kNameY);
    c.cairo_line_to(cr, kWidth - kMargin, kNameY);
    c.cairo_stroke(cr);
}

// A page begun: white, and its surface's drawing context.
cairo_t *pdf_page(std::FILE *out, const std::string &title, const std::string &subject, long long date,
                  cairo_surface_t **surface) {
    // The table of cairo's functions is used unchecked here and in the other pdf helpers, so the
    // writers test its found flag before calling them. The caller gets both the surface and the
    // context, and hands both to vector::pdf_finish.
    const Cairo &c = cairo();
    *surface = vector::pdf_surface(out, kWidth, kHeight, title, subject, date);
    cairo_t *cr = c.cairo_create(*surface);
    cairo_rgb(cr, kPage);
    c.cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    c.cairo_fill(cr);
    return cr;
}

// Under a single figure's caption, ruled lines 8 mm apart down to the bottom
// margin, for the pupil's working: the page below the figure is not left empty.
constexpr double kRule = 22.6772;  // 8 mm
constexpr unsigned kRuleInk = 0x909090;
// Both writers take their lines from here, so the SVG and the PDF agree. The first line is two
// spacings, about 45.4 pt, under the caption's baseline. If the lowest place allowed were 800, a
// caption at 740 would give one line, at 785.4, as the next would fall at 808. A caption too near
// the bottom gives none.
std::vector<double> rules_below(double caption_y) {
    std::vector<double> at;
    for (double y = caption_y + 2 * kRule; y <= kHeight - kMargin - kStroke; y += kRule) at.push_back(y);
    return at;
}

std::string svg_rules(double caption_y) {
    std::string d;
    for (double y : rules_below(caption_y)) d += "M" + vector::num(kMargin) + " " + vector::num(y) + "H" + vector::num(kWidth - kMargin);
    if (d.empty()) return "";
    return "<path d=\"" + d + "\" stroke=\"" + vector::hex(kRuleInk) + "\" stroke-width=\"0.5\"/>\n";
}

void pdf_rules(cairo_t *cr, double caption_y) {
    const Cairo &c = cairo();
    cairo_rgb(cr, kRuleInk);
    c.cairo_set_line_width(cr, 0.5);
    for (double y : rules_below(caption_y)) {
        c.cairo_move_to(cr, kMargin, y);
        c.cairo_line_to(cr, kWidth - kMargin, y);
    }
    // One stroke draws all the lines gathered in the path; with no lines it draws nothing.
    c.cairo_stroke(cr);
}

}  // namespace

double sheet_room_aspect(bool name_line) {
    vector::Sheet s;
    if (name_line) s.name_line = "-";
    return (kWidth - 2 * (kMargin + kStroke)) / (kHeight - kMargin - kStroke - sheet_top(s) - kStroke);
}

bool write_svg(std::FILE *out, const vector::Figure &f, const std::string &caption) {
    const bgi::Rect a = f.area;
    const Place p = place(a.w, a.h, kMargin, kTextRoom);
    // The baseline is 28 pt under the figure, within the 42 pt that place() kept free. A figure
    // that fills the height leaves no room for ruled lines after it.
    const double caption_y = p.y + a.h * p.scale + 2 * kText;
    const std::string s = head(f.title, f.description, f.lang) + group(p, a.x, a.y) + "<rect x=\"" + std::to_string(a.x) +
                          "\" y=\"" + std::to_string(a.y) + "\" width=\"" + std::to_string(a.w) + "\" height=\"" +
                          std::to_string(a.h) + "\" fill=\"" + vector::hex(vector::rgb(f, 0)) + "\"/>\n" +
                          vector::svg_body(f, true) + "</g>\n" + text(caption_y, caption) + svg_rules(caption_y) + "</svg>\n";
    return vector::put(out, s);
}

bool write_pdf(std::FILE *out, const vector::Figure &f, const std::string &caption, long long source_date) {
    const Cairo &c = cairo();
    // Returns before anything is written to out.
    if (!c.found) return false;
    // Cleared so that an error number found after a failure is not one left from earlier work.
    errno = 0;
    const bgi::Rect a = f.area;
    const Place p = place(a.w, a.h, kMargin, kTextRoom);
    cairo_surface_t *surface;
    cairo_t *cr = pdf_page(out, f.title, f.description, source_date, &surface);
    c.cairo_save(cr);
    c.cairo_translate(cr, p.x, p.y);
    c.cairo_scale(cr, p.scale, p.scale);
    // Cairo applies the latest transform to a point first, so this order matches the one in
    // group().
    c.cairo_translate(cr, -a.x, -a.y);
    cairo_rgb(cr, vector::rgb(f, 0));
    c.cairo_rectangle(cr, a.x, a.y, a.w, a.h);
    c.cairo_fill(cr);
    vector::pdf_body(cr, f);
    // Back to page units before the caption and the lines, which would otherwise be scaled and
    // shifted with the figure.
    c.cairo_restore(cr);
    const double caption_y = p.y + a.h * p.scale + 2 * kText;
    pdf_text(cr, caption_y, caption);
    pdf_rules(cr, caption_y);
    return vector::pdf_finish(surface, cr);
}

bool write_svg(std::FILE *out, const vector::Sheet &sheet, const std::string &heading) {
    // An otherwise default figure, needed only because vector::rgb looks up the ground colour
    // through one.
    vector::Figure ground;
    ground.paper = sheet.paper;
    const Place p = place(sheet.w, sheet.h, sheet_top(sheet), 0);
    const std::string s = head(sheet.title, sheet.description, sheet.lang) + text(kMargin + kText, heading) +
                          svg_name_line(sheet.name_line) + group(p, 0, 0) +
                          "<rect width=\"" + std::to_string(sheet.w) + "\" height=\"" + std::to_string(sheet.h) + "\" fill=\"" +
                          vector::hex(vector::rgb(ground, 0)) + "\"/>\n" + vector::svg_sheet_body(sheet) + "</g>\n</svg>\n";
    return vector::put(out, s);
}

bool write_pdf(std::FILE *out, const vector::Sheet &sheet, const std::string &heading, long long source_date) {
    const Cairo &c = cairo();
    if (!c.found) return false;
    errno = 0;
    vector::Figure ground;
    ground.paper = sheet.paper;
    const Place p = place(sheet.w, sheet.h, sheet_top(sheet), 0);
    cairo_surface_t *surface;
    cairo_t *cr = pdf_page(out, sheet.title, sheet.description, source_date, &surface);
    pdf_text(cr, kMargin + kText, heading);
    pdf_name_line(cr, sheet.name_line);
    c.cairo_save(cr);
    c.cairo_translate(cr, p.x, p.y);
    c.cairo_scale(cr, p.scale, p.scale);
    cairo_rgb(cr, vector::rgb(ground, 0));
    c.cairo_rectangle(cr, 0, 0, sheet.w, sheet.h);
    c.cairo_fill(cr);
    vector::pdf_sheet_body(cr, sheet);
    c.cairo_restore(cr);
    // The key gets a page of its own, after the restore so that it is laid out in page units; a
    // sheet without a key stays one page.
    if (!sheet.key.empty()) {
        c.cairo_show_page(cr);
        vector::pdf_key_page(cr, kWidth, kHeight, sheet.key_title, sheet.key);
    }
    return vector::pdf_finish(surface, cr);
}

}  // namespace page
