// vector.h - the viewer's frame as vectors: SVG written directly, PDF
// through cairo.
//
// The frame is 640x480 user units (a PDF page of 640x480 pt), one unit a
// pixel of the window, (0, 0) its top-left. The curve is one path through
// the viewer's own points, unrounded; the axes are lines one unit wide on
// the pixels the window paints, with the ticks as gaps; the texts are the
// program's 8x8 glyphs, each set pixel a unit square, runs merged.
#ifndef VECTOR_H
#define VECTOR_H

#include <cstdio>
#include <string>
#include <vector>

#include "bgi/canvas.h"

namespace vector {

struct Point {
    double x, y;
};

// A rectangle of pixels of one colour index.
struct Block {
    int x, y, w, h, colour;
};

struct Figure {
    bgi::Rect area;            // what is drawn: the whole frame, or the icon square
    std::vector<Point> curve;  // in frame pixel units
    int curve_colour;
    std::vector<Block> lines;   // axes: one unit wide, each a line along its length
    std::vector<Block> blocks;  // texts: filled
    bool paper = false;         // white ground, black curve and texts, grey axes
    std::string title;          // "a = 3, b = 2, fi_st = 90"
    std::vector<std::string> help;  // the help lines, UTF-8
    std::string description;        // the shape in words, after them
    std::string lang = "pl";        // the description's language
};

// Rectangles covering the canvas's pixels of each colour but the ground's
// (0): each row's runs, merged with the same run in the row above. Those of
// line_colour go to lines, the rest to blocks.
void add_pixels(Figure &f, const bgi::Canvas &ground, int line_colour);

// The colour index a frame's colour takes on paper, for print: the black
// ground white, the grey (#606060, the axes) kept, every other colour (the
// curve, the texts) black. The axes' ticks, black in the window, so become
// white gaps.
int paper_colour(int colour);

// The RGB a colour index is drawn in, on the ground or on paper.
unsigned rgb(const Figure &f, int colour);

// Figures side by side on one sheet, with labels as text: the plate.
struct Label {
    int x, y;          // the top-left of its first character cell
    int size;          // its character cells' side
    std::string text;  // UTF-8
};
struct Cell {
    int x, y;  // where the figure's area's top-left goes
    Figure figure;
};
struct Sheet {
    int w = 0, h = 0;
    bool paper = false;
    std::string title, description;
    std::string lang = "pl";  // the description's language
    std::vector<Cell> cells;
    int label_colour = 15;
    std::vector<Label> labels;
    std::vector<bgi::Rect> frames;  // a quiz's cells' frames, a pixel wide, in the axes' colour
    // A quiz's answer key: a PDF's second page, under its title.
    std::string key_title;
    std::vector<std::string> key;
    // A worksheet's line for the pupil's name, its words before it.
    std::string name_line;
};

// SVG's text: a length rounded to thousandths with no trailing zeros,
// a colour as #RRGGBB, a text with &, < and > escaped.
std::string num(double v);
std::string hex(unsigned rgb);
std::string xml(const std::string &text);

// False if a write failed (errno tells why).
bool write_svg(std::FILE *out, const Figure &f);
bool write_svg(std::FILE *out, const Sheet &s);
// Whether libcairo can be loaded for a PDF; if not, why.
bool pdf_available(std::string *why);
// source_date: seconds since 1970 for the document's creation date, or
// negative to write no date. False if cairo or a write failed.
bool write_pdf(std::FILE *out, const Figure &f, long long source_date);
bool write_pdf(std::FILE *out, const Sheet &s, long long source_date);

}  // namespace vector

#endif
