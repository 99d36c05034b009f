// vector.cpp - SVG as plain XML (one path for the curve, one for the axes,
// one a colour for the glyphs), PDF through cairo's PDF surface.
#include "writers/vector.h"

#include "writers/cairo_calls.h"
#include "writers/vector_parts.h"
#include "writers/words.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>

namespace vector {

// A length in user units: rounded to thousandths, no trailing zeros, in
// integer arithmetic (the same text everywhere, and fast).
std::string num(double v) {
    // 12.3456 becomes 12346 and then "12.346"; 0.5 becomes "0.5". The sign is taken from the
    // rounded value, so -0.0001 gives "0" and not "-0".
    long long k = std::llround(v * 1000);
    std::string s;
    if (k < 0) {
        s = "-";
        k = -k;
    }
    s += std::to_string(k / 1000);
    int frac = static_cast<int>(k % 1000), digits = 3;
    // Whole numbers leave here; a zero fraction would keep the loop below dividing for ever.
    if (frac == 0) return s;
    while (frac % 10 == 0) frac /= 10, --digits;
    char buf[8];
    // The width puts back leading zeros: 1.05 has frac 50, cut to 5 with two digits left, and
    // prints as ".05".
    std::snprintf(buf, sizeof buf, ".%0*d", digits, frac);
    return s + buf;
}

// The mask holds the number to six digits, which with the # and the closing zero fill buf exactly.
std::string hex(unsigned rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

// Quotation marks are left as they are, so the result fits between tags but not inside an
// attribute.
std::string xml(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

constexpr int kFrameColour = 8;  // a quiz's cells' frames: the axes' grey

namespace {

std::string joined(const std::vector<std::string> &lines, const char *between) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? between : "") + lines[i];
    return out;
}

// The blocks by colour, in the order of the colours.
std::map<int, std::vector<Block>> by_colour(const std::vector<Block> &blocks) {
    // The map runs through its keys in rising order and each vector keeps the order of arrival, so
    // equal figures give equal output.
    std::map<int, std::vector<Block>> out;
    for (const Block &b : blocks) out[b.colour].push_back(b);
    return out;
}

// A line along a block one unit wide: its centre line, from end to end.
void line_ends(const Block &b, double *x0, double *y0, double *x1, double *y1) {
    // A block 10 wide and 1 high at (5, 20) becomes the line from (5, 20.5) to (15, 20.5); stroked
    // one unit wide with flat ends, it covers the same pixels. A single pixel counts as
    // horizontal.
    if (b.h == 1) {
        *x0 = b.x, *x1 = b.x + b.w, *y0 = *y1 = b.y + 0.5;
    } else {
        *y0 = b.y, *y1 = b.y + b.h, *x0 = *x1 = b.x + 0.5;
    }
}

}  // namespace

// Turns the picture inside f.area into rectangles: each row is cut into runs of one colour, and
// equal runs in successive rows grow into one block. Colour 0 is the ground and yields nothing.
// Coordinates stay those of the whole picture, so the writers shift by the area's corner. Blocks
// are appended to what f already holds.
void add_pixels(Figure &f, const bgi::Canvas &ground, int line_colour) {
    const bgi::Rect a = f.area;
    std::vector<Block> open, next;  // the runs of the row above, still growing
    // Blocks in line_colour are stroked later as centre lines, the others filled as they are.
    auto close = [&](const Block &b) { (b.colour == line_colour ? f.lines : f.blocks).push_back(b); };
    for (int y = a.y; y < a.y + a.h; ++y) {
        next.clear();
        const std::uint8_t *row = ground.px + static_cast<long long>(y) * ground.stride;
        // x moves only inside the body. The quick skip reads eight bytes only while they lie
        // within the area, and looks at the low four bits of each, as the single-pixel code does.
        for (int x = a.x; x < a.x + a.w;) {
            // The ground, eight pixels at a time.
            std::uint64_t eight;
            while (x + 8 <= a.x + a.w && (std::memcpy(&eight, row + x, 8), (eight & 0x0F0F0F0F0F0F0F0Full) == 0)) x += 8;
            if (x >= a.x + a.w) break;
            const int c = row[x] & 15;
            int end = x + 1;
            while (end < a.x + a.w && (row[end] & 15) == c) ++end;
            if (c != 0) next.push_back(Block{x, y, end - x, 1, c});
            x = end;
        }
        // A run just below one of the same place and colour extends it.
        std::size_t j = 0;
        // Both lists run from left to right, so one pass pairs them. Open runs starting before b
        // have ended and are closed. One that starts with b but differs in width or colour is not
        // extended; it is closed when a later run, or the end of the row, passes it.
        for (Block &b : next) {
            while (j < open.size() && open[j].x < b.x) close(open[j++]);
            if (j < open.size() && open[j].x == b.x && open[j].w == b.w && open[j].colour == b.colour) {
                b.y = open[j].y;
                b.h = open[j].h + 1;
                ++j;
            }
        }
        while (j < open.size()) close(open[j++]);
        // The runs just found, with the heights they inherited, become the open ones for the next
        // row.
        open.swap(next);
    }
    // Blocks that reach the bottom edge have no row below to close them.
    for (const Block &b : open) close(b);
}

// On paper the ground 0 becomes 15, the grey 8 stays, and any other colour turns to 0: a curve in
// colour 14 prints in colour 0.
int paper_colour(int colour) {
    colour &= 15;
    return colour == 0 ? 15 : colour == 8 ? 8 : 0;
}

// Of the figure only its paper flag matters here, which is why the sheet writers make an empty
// Figure just to ask for colours.
unsigned rgb(const Figure &f, int colour) { return bgi::kPalette[f.paper ? paper_colour(colour) : colour & 15]; }

// errno is cleared first so that, after a false return, it can only come from this write. An empty
// string counts as written.
bool put(std::FILE *out, const std::string &s) {
    errno = 0;
    return std::fwrite(s.data(), 1, s.size(), out) == s.size();
}

// A figure's axes, curve and texts; with ids where it stands alone, with
// classes where a sheet holds many.
std::string svg_body(const Figure &f, bool alone) {
    // An id must be unique in a document, and a sheet repeats these names in every cell, hence the
    // classes there.
    auto name = [alone](const std::string &n) { return (alone ? "id=\"" : "class=\"") + n + "\""; };
    std::string s;
    // Later elements cover earlier ones, so the order is axes, curve, texts; pdf_body keeps the
    // same order.
    for (const auto &[colour, lines] : by_colour(f.lines)) {
        s += "<path " + name("axes") + " fill=\"none\" stroke=\"" + hex(rgb(f, colour)) + "\" stroke-width=\"1\" d=\"";
        for (const Block &b : lines) {
            double x0, y0, x1, y1;
            line_ends(b, &x0, &y0, &x1, &y1);
            // The start is absolute and the length relative: the 10 x 1 block at (5, 20) is
            // written "M5 20.5h10".
            s += "M" + num(x0) + " " + num(y0) + (b.h == 1 ? "h" + num(x1 - x0) : "v" + num(y1 - y0));
        }
        s += "\"/>\n";
    }
    if (!f.curve.empty()) {
        s += "<path " + name("curve") + " fill=\"none\" stroke=\"" + hex(rgb(f, f.curve_colour)) +
             "\" stroke-width=\"1\" stroke-linejoin=\"round\" d=\"M";
        // Only the second point needs an L, since further pairs continue it: three points give "M1
        // 2L3 4 5 6".
        for (std::size_t i = 0; i < f.curve.size(); ++i)
            s += (i == 1 ? "L" : i ? " " : "") + num(f.curve[i].x) + " " + num(f.curve[i].y);
        s += "\"/>\n";
    }
    for (const auto &[colour, blocks] : by_colour(f.blocks)) {
        s += "<path " + name("text-" + std::to_string(colour)) + " fill=\"" + hex(rgb(f, colour)) + "\" d=\"";
        // Each block is a closed outline: 3 x 2 at (10, 4) gives "M10 4h3v2h-3z".
        for (const Block &b : blocks)
            s += "M" + std::to_string(b.x) + " " + std::to_string(b.y) + "h" + std::to_string(b.w) + "v" +
                 std::to_string(b.h) + "h-" + std::to_string(b.w) + "z";
        s += "\"/>\n";
    }
    return s;
}

namespace {

// desc_markup: the description as XML, its text escaped.
std::string svg_head(int x, int y, int w, int h, const std::string &title, const std::string &desc_markup, unsigned ground,
                     const std::string &lang) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox starts at the area's own corner, so an icon cut from the middle of the picture
    // needs no shifted coordinates. The ground rectangle starts there too.
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\" viewBox=\"" + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) +
         "\">\n";
    s += "<title>" + xml(title) + "</title>\n";
    s += "<desc xml:lang=\"" + lang + "\">" + desc_markup + "</desc>\n";
    s += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\" fill=\"" + hex(ground) + "\"/>\n";
    return s;
}


// A label's baseline below its cell's top: the glyphs' own, seven rows of eight.
int baseline(const Label &l) { return l.y + l.size * 7 / 8; }

}  // namespace

namespace {

// A figure's description: in Polish its help lines, then the shape; in
// another language the shape, then the help quoted, marked as the Polish it
// is (in SVG by its own xml:lang, in a PDF's subject in quotation marks).
std::string described(const Figure &f, bool svg) {
    const bool polish = f.lang == "pl";
    // Help lines lead only in Polish; otherwise they are added after the description, further
    // down.
    std::vector<std::string> parts = polish ? f.help : std::vector<std::string>{};
    if (!f.description.empty()) parts.push_back(f.description);
    // Escaping happens before the tspan is added, or its tags would be turned into text. The PDF
    // form is plain text and is not escaped.
    std::string s = svg ? xml(joined(parts, "\n")) : joined(parts, "; ");
    if (polish || f.help.empty()) return s;
    const std::string help = joined(f.help, svg ? "\n" : "; ");
    s += (s.empty() ? "" : svg ? "\n" : " ") + snapshot::say_in(polish, snapshot::Say::HelpQuoted) +
         (svg ? "<tspan xml:lang=\"pl\">" + xml(help) + "</tspan>" : "\u201e" + help + "\u201d");
    return s;
}

}  // namespace

// The whole document is built in memory and written by one put, so there is a single result to
// check.
bool write_svg(std::FILE *out, const Figure &f) {
    const bgi::Rect a = f.area;
    return put(out, svg_head(a.x, a.y, a.w, a.h, f.title, described(f, true), rgb(f, 0), f.lang) + svg_body(f, true) + "</svg>\n");
}

std::string svg_sheet_body(const Sheet &sheet) {
    Figure ground;
    ground.paper = sheet.paper;
    std::string s;
    for (const Cell &c : sheet.cells) {
        const bgi::Rect a = c.figure.area;
        // The shift puts the corner of the figure's area on the cell: an area starting at (100,
        // 40) in a cell at (300, 200) is moved by (200, 160).
        s += "<g class=\"cell\" transform=\"translate(" + std::to_string(c.x - a.x) + " " + std::to_string(c.y - a.y) + ")\">\n" +
             svg_body(c.figure, false) + "</g>\n";
    }
    // Half a unit inwards, so that the one-unit stroke stays inside: a 100 x 50 frame at the
    // origin becomes 99 x 49 at (0.5, 0.5) and fills its outer ring of pixels.
    for (const bgi::Rect &f : sheet.frames)
        s += "<rect class=\"frame\" x=\"" + num(f.x + 0.5) + "\" y=\"" + num(f.y + 0.5) + "\" width=\"" + num(f.w - 1) +
             "\" height=\"" + num(f.h - 1) + "\" fill=\"none\" stroke=\"" + hex(rgb(ground, kFrameColour)) + "\" stroke-width=\"1\"/>\n";
    // SVG places text by its baseline, not its top: a label of size 16 at y 100 is written at 114,
    // the same place baseline() gives the PDF.
    for (const Label &l : sheet.labels)
        s += "<text class=\"label\" x=\"" + std::to_string(l.x) + "\" y=\"" + std::to_string(l.y + l.size * 7 / 8) +
             "\" font-family=\"monospace\" font-weight=\"bold\" font-size=\"" + std::to_string(l.size) + "\" fill=\"" +
             hex(rgb(ground, sheet.label_colour)) + "\">" + xml(l.text) + "</text>\n";
    return s;
}

bool write_svg(std::FILE *out, const Sheet &sheet) {
    Figure ground;
    ground.paper = sheet.paper;
    // svg_head inserts the description as markup, so a sheet's plain text is escaped here, while
    // the title is escaped inside.
    return put(out, svg_head(0, 0, sheet.w, sheet.h, sheet.title, xml(sheet.description), rgb(ground, 0), sheet.lang) +
                        svg_sheet_body(sheet) + "</svg>\n");
}

// The first call opens the library. why is set only on failure; write_pdf also returns false
// without cairo, but gives no reason.
bool pdf_available(std::string *why) {
    if (!cairo().found) *why = cairo().library.error();
    return cairo().found;
}

// A document of w x h pt with its title, subject and date; null if cairo failed.
cairo_surface_t *pdf_surface(std::FILE *out, double w, double h, const std::string &title, const std::string &subject,
                             long long source_date) {
    const Cairo &c = cairo();
    // When creation fails, cairo returns a surface in an error state, on which later calls do
    // nothing. The failure therefore shows up in the status that pdf_finish reads.
    cairo_surface_t *surface = c.cairo_pdf_surface_create_for_stream(cairo_to_file, out, w, h);
    c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, subject.c_str());
    // The creation date is the build's (SOURCE_DATE_EPOCH), or none at all:
    // the same figure gives the same bytes.
    char date[32] = "";
    // The time is written in UTC, so the machine's zone does not alter the bytes: 0 gives
    // 1970-01-01T00:00:00Z. A negative source_date leaves the string empty.
    if (source_date >= 0) {
        const std::time_t t = static_cast<std::time_t>(source_date);
        std::tm tm{};
        gmtime_r(&t, &tm);
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &tm);
    }
    c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
    return surface;
}

// A figure's axes, curve and texts, in its frame's own units.
void pdf_body(cairo_t *cr, const Figure &f) {
    const Cairo &c = cairo();
    c.cairo_set_line_width(cr, 1);
    // Flat ends stop each line exactly at its block's edge; other caps would lengthen it by half a
    // unit.
    c.cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (const auto &[colour, lines] : by_colour(f.lines)) {
        // The segments of one colour gather in a single path, which the stroke after the loop
        // paints and clears.
        for (const Block &b : lines) {
            double x0, y0, x1, y1;
            line_ends(b, &x0, &y0, &x1, &y1);
            c.cairo_move_to(cr, x0, y0);
            c.cairo_line_to(cr, x1, y1);
        }
        cairo_rgb(cr, rgb(f, colour));
        c.cairo_stroke(cr);
    }
    if (!f.curve.empty()) {
        c.cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        c.cairo_move_to(cr, f.curve[0].x, f.curve[0].y);
        for (std::size_t i = 1; i < f.curve.size(); ++i) c.cairo_line_to(cr, f.curve[i].x, f.curve[i].y);
        cairo_rgb(cr, rgb(f, f.curve_colour));
        c.cairo_stroke(cr);
    }
    for (const auto &[colour, blocks] : by_colour(f.blocks)) {
        for (const Block &b : blocks) c.cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        cairo_rgb(cr, rgb(f, colour));
        c.cairo_fill(cr);
    }
}

// The page shown, the document finished; false if anything failed.
bool pdf_finish(cairo_surface_t *surface, cairo_t *cr) {
    // The order matters: the context lets go of the surface first, finishing sends the remaining
    // bytes through cairo_to_file, and only then does the status cover the whole document. It must
    // be read before the surface is destroyed.
    const Cairo &c = cairo();
    c.cairo_show_page(cr);
    c.cairo_destroy(cr);
    c.cairo_surface_finish(surface);
    const bool ok = c.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    c.cairo_surface_destroy(surface);
    // A failed fwrite has usually left its reason in errno, which write_pdf cleared at the start.
    // EIO stands in where cairo failed for a reason of its own.
    if (!ok && !errno) errno = EIO;
    return ok;
}

bool write_pdf(std::FILE *out, const Figure &f, long long source_date) {
    const Cairo &c = cairo();
    if (!c.found) return false;
    const bgi::Rect a = f.area;
    errno = 0;
    cairo_surface_t *surface = pdf_surface(out, a.w, a.h, f.title, described(f, false), source_date);
    cairo_t *cr = c.cairo_create(surface);
    // Moves the area's corner to the page's origin, so the ground and the body can use picture
    // coordinates.
    c.cairo_translate(cr, -a.x, -a.y);
    cairo_rgb(cr, rgb(f, 0));
    c.cairo_rectangle(cr, a.x, a.y, a.w, a.h);
    c.cairo_fill(cr);
    pdf_body(cr, f);
    return pdf_finish(surface, cr);
}

void pdf_sheet_body(cairo_t *cr, const Sheet &sheet) {
    const Cairo &c = cairo();
    Figure ground;
    ground.paper = sheet.paper;
    for (const Cell &cell : sheet.cells) {
        // Without the save and restore each cell's shift would add to those before it.
        c.cairo_save(cr);
        c.cairo_translate(cr, cell.x - cell.figure.area.x, cell.y - cell.figure.area.y);
        pdf_body(cr, cell.figure);
        c.cairo_restore(cr);
    }
    cairo_rgb(cr, rgb(ground, kFrameColour));
    // Set again because the restores undid the width that pdf_body chose.
    c.cairo_set_line_width(cr, 1);
    for (const bgi::Rect &f : sheet.frames) {
        c.cairo_rectangle(cr, f.x + 0.5, f.y + 0.5, f.w - 1, f.h - 1);
        c.cairo_stroke(cr);
    }
    c.cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_rgb(cr, rgb(ground, sheet.label_colour));
    // Showing text moves the current point to its end, so every label starts with its own move.
    for (const Label &l : sheet.labels) {
        c.cairo_set_font_size(cr, l.size);
        c.cairo_move_to(cr, l.x, baseline(l));
        c.cairo_show_text(cr, l.text.c_str());
    }
}

bool write_pdf(std::FILE *out, const Sheet &sheet, long long source_date) {
    const Cairo &c = cairo();
    if (!c.found) return false;
    errno = 0;
    Figure ground;
    ground.paper = sheet.paper;
    cairo_surface_t *surface = pdf_surface(out, sheet.w, sheet.h, sheet.title, sheet.description, source_date);
    cairo_t *cr = c.cairo_create(surface);
    cairo_rgb(cr, rgb(ground, 0));
    c.cairo_rectangle(cr, 0, 0, sheet.w, sheet.h);
    c.cairo_fill(cr);
    pdf_sheet_body(cr, sheet);
    // show_page ends the sheet's page; the key's page is ended by pdf_finish. With no key the
    // document has one page.
    if (!sheet.key.empty()) {
        c.cairo_show_page(cr);
        pdf_key_page(cr, sheet.w, sheet.h, sheet.key_title, sheet.key);
    }
    return pdf_finish(surface, cr);
}

// Always black on white, whatever the sheet's paper setting. Expects a context whose units are
// still the page's points.
void pdf_key_page(cairo_t *cr, double w, double h, const std::string &title, const std::vector<std::string> &lines) {
    const Cairo &c = cairo();
    // On a 595 x 842 page 5% is about 30, so the fixed margin holds; the share takes over once the
    // shorter side passes about 1134 pt.
    const double margin = std::max(56.6929, 0.05 * std::min(w, h));  // at least 20 mm, as a worksheet's
    c.cairo_set_source_rgb(cr, 1, 1, 1);
    c.cairo_rectangle(cr, 0, 0, w, h);
    c.cairo_fill(cr);
    c.cairo_set_source_rgb(cr, 0, 0, 0);
    c.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // The largest size, up to 24 pt, at which the columns fit across.
    double size = 24, line = 0, column = 0;
    int per = 1;
    for (;; size -= 0.5) {
        // Text widths depend on the current size, so it is set before the lines are measured, and
        // the last size tried stays in force for the drawing below.
        c.cairo_set_font_size(cr, size);
        double widest = 0;
        for (const std::string &l : lines) {
            cairo_text_extents_t e;
            c.cairo_text_extents(cr, l.c_str(), &e);
            widest = std::max(widest, e.x_advance);
        }
        line = 1.5 * size, column = widest + 2 * size;
        // On a 595 x 842 page at size 24 a line takes 36, so 18 fit and 40 entries need 3 columns.
        // With the widest at 100 a column is 148, and 444 fits into 481.6; at 120 it would be 504
        // and the size drops to 23.5. At least one line per column keeps the divisions from zero.
        per = std::max(1, static_cast<int>((h - 2 * margin - 2 * line) / line));
        const int columns = (static_cast<int>(lines.size()) + per - 1) / per;
        // The search ends at 4 pt whatever the width, so very long lines cannot keep it running.
        if (columns * column <= w - 2 * margin || size <= 4) break;
    }
    c.cairo_move_to(cr, margin, margin + size);
    c.cairo_show_text(cr, title.c_str());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Entries run down a column before the next begins: with 18 to a column, entry 20 stands
        // in the second column, third row.
        const double x = margin + static_cast<double>(k / static_cast<std::size_t>(per)) * column;
        const double y = margin + size + 2 * line + static_cast<double>(k % static_cast<std::size_t>(per)) * line;
        c.cairo_move_to(cr, x, y);
        c.cairo_show_text(cr, lines[k].c_str());
    }
}

}  // namespace vector
