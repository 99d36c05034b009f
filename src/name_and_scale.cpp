// name_and_scale.cpp - what the viewer tells its graphics layer of itself: its
// name, and the scale LISSAJOUS_SCALE asks for (every pixel an n x n block,
// 1 to 8; anything else leaves the desktop's).
#include <cstdlib>

#include "program.h"
#include "scale.h"

namespace {

[[maybe_unused]] const bool g_told = [] {
    bgi::Program p;
    p.name = "lissajous";
    p.scale = bgi::scale_override(std::getenv("LISSAJOUS_SCALE"));
    bgi::set_program(p);
    return true;
}();

}  // namespace
