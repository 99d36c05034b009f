// name_and_scale.cpp - what the viewer tells its graphics layer of itself: its
// name, and the scale LISSAJOUS_SCALE asks for (every pixel an n x n block,
// 1 to 8; anything else leaves the desktop's, and one line says so).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bgi/program.h"
#include "bgi/scale.h"

namespace {

[[maybe_unused]] const bool g_told = [] {
    bgi::Program p;
    p.name = "lissajous";
    const char *asked = std::getenv("LISSAJOUS_SCALE");
    p.scale = bgi::scale_override(asked);
    if (asked && *asked && p.scale == 0) {
        std::string shown;  // on one line, whatever it holds
        for (const char *c = asked; *c && shown.size() < 40; ++c) shown += std::isprint(static_cast<unsigned char>(*c)) ? *c : '?';
        std::fprintf(stderr, "lissajous: LISSAJOUS_SCALE=%s is not a whole scale from 1 to %d: the desktop's scale is used\n",
                     shown.c_str(), bgi::kMaxOverride);
    }
    bgi::set_program(p);
    return true;
}();

}  // namespace
