// plate.cpp - the plate's layout and labels.
#include "snapshot/sheets/plate.h"

#include <algorithm>

#include "bgi/font.h"

namespace plate {

// The pitch from one cell to the next is kCell + kGap = 337 pixels, so column 2 starts 674 right
// of left.
int Layout::cell_x(int col) const { return left + col * (kCell + kGap); }
// The band is counted in the pitch only between rows, as top already holds the first row's; it
// stays 0 for a labelled plate.
int Layout::cell_y(int row) const { return top + row * (kCell + kGap + band + spread); }

namespace {

// The rows spread apart for the plate to be aspect wide for its height.
void spread_to(Layout &l, double aspect) {
    // A single row has no gap to widen, and would divide by zero below.
    if (!(aspect > 0) || l.rows < 2) return;
    // The height wanted less the height so far, shared among the gaps in whole pixels: 101 missing
    // over 3 rows gives 50 each, and 1 is left over. A plate already too tall keeps its rows,
    // never squeezed.
    l.spread = std::max(0, static_cast<int>(static_cast<double>(l.w) / aspect - l.h) / (l.rows - 1));
    l.h += (l.rows - 1) * l.spread;
}

}  // namespace

Layout layout(const std::vector<std::pair<int, int>> &ratios, const std::vector<int> &phases, double aspect) {
    Layout l;
    l.rows = static_cast<int>(ratios.size());
    l.cols = static_cast<int>(phases.size());
    std::size_t widest = 0;
    for (const auto &[a, b] : ratios) widest = std::max(widest, ratio_label(a, b).size());
    l.left = kMargin + static_cast<int>(widest) * kLabelSize + kGap;
    l.top = kMargin + kLabelSize + kGap;
    l.w = l.left + l.cols * kCell + (l.cols - 1) * kGap + kMargin;
    l.h = l.top + l.rows * kCell + (l.rows - 1) * kGap + kMargin;
    // Last, since it works from the finished w and h.
    spread_to(l, aspect);
    return l;
}

Layout quiz_layout(int rows, int cols, double aspect) {
    Layout l;
    l.rows = rows, l.cols = cols;
    l.band = kNumberSize + kGap / 2;
    l.left = kMargin;
    // With a band of 56 + 8 = 64, the first cells start at 80.
    l.top = kMargin + l.band;
    l.w = l.left + cols * kCell + (cols - 1) * kGap + kMargin;
    l.h = l.top + rows * kCell + (rows - 1) * (kGap + l.band) + kMargin;
    spread_to(l, aspect);
    return l;
}

std::string ratio_label(int a, int b) { return std::to_string(a) + ":" + std::to_string(b); }

// The Windows-1250 sign is one byte, so that the string's size counts its glyphs, as
// column_label_at needs.
std::string phase_label(int phase, bool utf8) { return std::to_string(phase) + (utf8 ? "\u00b0" : "\xb0"); }

std::pair<int, int> row_label_at(const Layout &l, int row) {
    return {kMargin, l.cell_y(row) + (kCell - kLabelSize) / 2};
}

std::pair<int, int> column_label_at(const Layout &l, int col, const std::string &cp1250) {
    const int width = static_cast<int>(cp1250.size()) * kLabelSize;
    return {l.cell_x(col) + (kCell - width) / 2, kMargin};
}

std::pair<int, int> number_at(const Layout &l, int row, int col) { return {l.cell_x(col), l.cell_y(row) - l.band}; }

void draw_label(bgi::Canvas &c, int x, int y, const std::string &cp1250, int colour, int scale) {
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        // Unsigned first: the degree sign, 0xb0, could otherwise be a negative index.
        const std::uint8_t *g = bgi::glyph(static_cast<unsigned char>(cp1250[i]));
        for (int row = 0; row < bgi::kGlyphSize; ++row)
            for (int col = 0; col < bgi::kGlyphSize; ++col)
                if (g[row] & (0x80 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            bgi::canvas_pixel(c, x + static_cast<int>(i) * 8 * scale + col * scale + dx, y + row * scale + dy, colour);
    }
}

}  // namespace plate
