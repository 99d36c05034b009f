// plate.h - the textbook's table of figures: a row for each a : b, a column
// for each phase, every cell the icon of that state (the 321x321 square
// around its curve, as --icon writes it), the rows and the columns labelled
// ("1:2", "45°") in the program's own glyphs at twice their size.
#ifndef SNAPSHOT_SHEETS_PLATE_H
#define SNAPSHOT_SHEETS_PLATE_H

#include <string>
#include <utility>
#include <vector>

#include "bgi/canvas.h"

namespace plate {

// Where everything goes, in pixels: the labels' column and row, then the
// cells with a gap between them, and a margin all round. A quiz's cells
// have no labels' column or row, but each a band above it for its number.
struct Layout {
    int rows = 0, cols = 0;
    int left = 0, top = 0;  // the first cell's corner
    int w = 0, h = 0;       // the whole plate
    int band = 0;           // the room above each row of cells for their numbers
    int spread = 0;         // more room between rows, for a page to be filled
    int cell_x(int col) const;
    int cell_y(int row) const;
};

constexpr int kCell = 321, kGap = 16, kMargin = 16;
constexpr int kLabelScale = 2;                   // each glyph pixel 2 x 2
constexpr int kLabelSize = 8 * kLabelScale;      // a label's character cell
constexpr int kNumberScale = 7;                  // a quiz's numbers: over 4 mm high on A4
constexpr int kNumberSize = 8 * kNumberScale;

// The plate's: a row for each ratio under the phases' labels; with aspect
// above 0, spread as a quiz's is.
Layout layout(const std::vector<std::pair<int, int>> &ratios, const std::vector<int> &phases, double aspect = 0);
// A quiz's: its cells in rows of cols, each with its number above it; with
// aspect (width over height) above 0, the rows spread apart for the plate
// to have it, so that it fills a page of that room.
Layout quiz_layout(int rows, int cols, double aspect = 0);

// "1:2"; "45°", in UTF-8 or in Windows-1250 for the glyphs.
std::string ratio_label(int a, int b);
std::string phase_label(int phase, bool utf8);

// A label's top-left corner: a row's at the left, centred on its cells; a
// column's above its cells, centred on them.
std::pair<int, int> row_label_at(const Layout &l, int row);
std::pair<int, int> column_label_at(const Layout &l, int col, const std::string &label);
// A quiz cell's number: above the cell, at its left.
std::pair<int, int> number_at(const Layout &l, int row, int col);

// A label in the program's glyphs at scale, its set pixels in colour (the
// rest left as they are).
void draw_label(bgi::Canvas &c, int x, int y, const std::string &cp1250, int colour, int scale = kLabelScale);

}  // namespace plate

#endif
