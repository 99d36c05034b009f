// vector_parts.h - the pieces the vector writers are made of, for the
// writers that place a figure or a sheet on a page of their own.
#ifndef TOOLS_VECTOR_PARTS_H
#define TOOLS_VECTOR_PARTS_H

#include <cstdio>
#include <string>

#include "cairo_calls.h"
#include "vector.h"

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
// The page shown and the document finished; false if cairo failed.
bool pdf_finish(cairo_surface_t *surface, cairo_t *cr);

}  // namespace vector

#endif
