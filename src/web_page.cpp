// web_page.cpp - what the page around the viewer asks of it: the state to
// start from (a link's fragment) and the state now, for the picture's name,
// the status line and the link.
#include <emscripten.h>

#include "viewer.h"
#include "web.h"

// Reached through the key loop before the first frame is shown; out of range
// values stop at the limits.
extern "C" EMSCRIPTEN_KEEPALIVE void lissajous_start_at(int to_a, int to_b, int to_p) {
    bgi::web::preload(keys_reaching(State{to_a, to_b, to_p}));
}

extern "C" EMSCRIPTEN_KEEPALIVE int lissajous_a() { return a; }
extern "C" EMSCRIPTEN_KEEPALIVE int lissajous_b() { return b; }
extern "C" EMSCRIPTEN_KEEPALIVE int lissajous_phase() { return fi_st; }
