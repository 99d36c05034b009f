// vector_parts.h - the pieces the vector writers are made of, for the
// writers that place a figure or a sheet on a page of their own.
#ifndef WRITERS_VECTOR_PARTS_H
#define WRITERS_VECTOR_PARTS_H

#include <cstdio>
#include <string>
#include <vector>

#include "writers/cairo_calls.h"
#include "writers/vector.h"

namespace vector {

// All of s written; false, with errno, if not.
bool put(std::FILE *out, const std::string &s);

// A figure's axes, curve and texts in its frame's units (ids where it stands
// alone, classes where a sheet holds many); a sheet's cells and labels.
std::string svg_body(const Figure &f, bool alone);
std::string svg_sheet_body(const Sheet &sheet);

// A PDF of w x h pt with its title, subject and date (negative: none).
cairo_surface_t *pdf_surface(std::FILE *out, double w, double h, const std::string &title, const std::string &subject,
                             long long source_date);
// The same drawn by cairo, in their own units.
void pdf_body(cairo_t *cr, const Figure &f);
void pdf_sheet_body(cairo_t *cr, const Sheet &sheet);
// A sheet's key on a page of w x h pt of its own, black on white: its title,
// then the lines in as many columns as they need, as large as they fit.
void pdf_key_page(cairo_t *cr, double w, double h, const std::string &title, const std::vector<std::string> &lines);
// The page shown and the document finished; false if cairo failed.
bool pdf_finish(cairo_surface_t *surface, cairo_t *cr);

}  // namespace vector

#endif
