// quiz.cpp - the quiz's order and its key.
#include "quiz.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

#include "cairo_calls.h"

namespace quiz {

std::vector<int> order(int count, unsigned long seed) {
    // A negative count is treated as zero: the vector is empty and neither loop runs.
    std::vector<int> o(static_cast<std::size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) o[static_cast<std::size_t>(k)] = k;
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    // For k = 3 the bound is 4 and the limit 4294967292, a multiple of 4, so each remainder has
    // equally many draws behind it and only the top four values are redrawn.
    for (int k = count - 1; k > 0; --k) {
        // A number below k + 1 without bias: draws past the last whole run of k + 1 are drawn again.
        const std::uint32_t bound = static_cast<std::uint32_t>(k) + 1, limit = UINT32_MAX - UINT32_MAX % bound;
        std::uint32_t x;
        do x = static_cast<std::uint32_t>(rng());
        while (x >= limit);
        // x % bound can be k itself, which leaves that cell in place; without that case some
        // orders could not occur.
        std::swap(o[static_cast<std::size_t>(k)], o[x % bound]);
    }
    return o;
}

std::string key_line(int number, int a, int b, const std::vector<int> &phases, const std::string &words) {
    std::string s = std::to_string(number) + ": " + std::to_string(a) + ":" + std::to_string(b) + ",";
    // The first phase follows a space, later ones " = "; with no phases the text ends at the
    // comma.
    for (std::size_t k = 0; k < phases.size(); ++k) s += (k ? " = " : " ") + std::to_string(phases[k]) + "\u00b0";
    return words.empty() ? s : s + "; " + words;
}

void pdf_key_page(cairo_t *cr, double w, double h, const std::string &title, const std::vector<std::string> &lines) {
    const Cairo &c = cairo();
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
        // Set before measuring, since the extents depend on it; the size that ends the loop also
        // draws the title and lines.
        c.cairo_set_font_size(cr, size);
        double widest = 0;
        for (const std::string &l : lines) {
            cairo_text_extents_t e;
            c.cairo_text_extents(cr, l.c_str(), &e);
            widest = std::max(widest, e.x_advance);
        }
        line = 1.5 * size, column = widest + 2 * size;
        // Two lines of height go to the title and its gap. At h = 842 and size 24, 18 lines fit,
        // so 40 lines take 3 columns. The minimum of 1 keeps the divisions by per valid.
        per = std::max(1, static_cast<int>((h - 2 * margin - 2 * line) / line));
        const int columns = (static_cast<int>(lines.size()) + per - 1) / per;
        // Size 4 ends the search whether or not the columns fit.
        if (columns * column <= w - 2 * margin || size <= 4) break;
    }
    c.cairo_move_to(cr, margin, margin + size);
    c.cairo_show_text(cr, title.c_str());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Columns fill downwards: with per = 18, k = 20 lands in column 1, row 2.
        const double x = margin + static_cast<double>(k / static_cast<std::size_t>(per)) * column;
        const double y = margin + size + 2 * line + static_cast<double>(k % static_cast<std::size_t>(per)) * line;
        c.cairo_move_to(cr, x, y);
        c.cairo_show_text(cr, lines[k].c_str());
    }
}

}  // namespace quiz
