// A stand-in libcairo.so.2 that opens but cannot bind: every function the
// snapshot tool looks up calls one of its dependency's, and at run time the
// dependency found first (empty.cpp) lacks it.
extern "C" void stand_in_dependency();

#define STAND_IN(name) \
    extern "C" void name() { stand_in_dependency(); }
STAND_IN(cairo_pdf_surface_create_for_stream)
STAND_IN(cairo_pdf_surface_set_metadata)
STAND_IN(cairo_create)
STAND_IN(cairo_translate)
STAND_IN(cairo_set_source_rgb)
STAND_IN(cairo_rectangle)
STAND_IN(cairo_fill)
STAND_IN(cairo_set_line_width)
STAND_IN(cairo_set_line_cap)
STAND_IN(cairo_set_line_join)
STAND_IN(cairo_move_to)
STAND_IN(cairo_line_to)
STAND_IN(cairo_stroke)
STAND_IN(cairo_show_page)
STAND_IN(cairo_destroy)
STAND_IN(cairo_surface_finish)
STAND_IN(cairo_surface_status)
STAND_IN(cairo_surface_destroy)
