// cairo_calls.h - libcairo, opened the first time a PDF or a plot needs it:
// the calls the vectors and the Bode plot make, the stream they write to,
// and a colour set from 0xRRGGBB.
#ifndef WRITERS_CAIRO_CALLS_H
#define WRITERS_CAIRO_CALLS_H

#include <cairo-pdf.h>

#include <cstdio>

#include "writers/lazy.h"

#define CAIRO_CALLS(X)                                                                                        \
    X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_set_metadata) X(cairo_image_surface_create)   \
    X(cairo_surface_write_to_png_stream) X(cairo_create) X(cairo_translate) X(cairo_scale) X(cairo_set_source_rgb)          \
    X(cairo_rectangle) X(cairo_fill) X(cairo_set_line_width) X(cairo_set_line_cap) X(cairo_set_line_join)   \
    X(cairo_move_to) X(cairo_line_to) X(cairo_close_path) X(cairo_stroke) X(cairo_show_page) X(cairo_destroy) \
    X(cairo_surface_finish) X(cairo_surface_status) X(cairo_surface_destroy) X(cairo_save) X(cairo_restore) \
    X(cairo_select_font_face) X(cairo_set_font_size) X(cairo_text_extents) X(cairo_show_text) X(cairo_status)

LAZY_LIBRARY(Cairo, "libcairo.so.2", CAIRO_CALLS)

inline Cairo &cairo() { return opened<Cairo>(); }

// cairo's writes to a FILE.
inline cairo_status_t cairo_to_file(void *closure, const unsigned char *data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE *>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                   : CAIRO_STATUS_WRITE_ERROR;
}

inline void cairo_rgb(cairo_t *cr, unsigned rgb) {
    cairo().cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

#endif
