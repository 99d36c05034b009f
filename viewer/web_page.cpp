// web_page.cpp - what the page around the viewer asks of it: the state to
// start from (a link's fragment), the state now for the picture's name, the
// status line, the link and the sound, and its interval.
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reading/interval.h"
#include "reading/listen.h"
#include "reading/shape.h"
#include "viewer/viewer.h"
#include "bgi/web/web.h"

// Reached through the key loop before the first frame is shown; out of range
// values stop at the limits.
extern "C" EMSCRIPTEN_KEEPALIVE void lissajous_start_at(int to_a, int to_b, int to_p) {
    bgi::web::preload(keys_reaching(State{to_a, to_b, to_p}));
}

// The state's shape in words (shape.h), UTF-8, in Polish or English.
extern "C" EMSCRIPTEN_KEEPALIVE const char *lissajous_describe(int polish) {
    static std::string text;
    text = describe(a, b, fi_st, polish != 0);
    return text.c_str();
}

// Takes the running program to a state through its own keys, as if typed
// (the page then wakes it: Module.bgi.resume()).
extern "C" EMSCRIPTEN_KEEPALIVE void lissajous_go_to(int to_a, int to_b, int to_p) {
    bgi::web::preload(keys_reaching(clamped(State{to_a, to_b, to_p}), current_state()));
}

extern "C" EMSCRIPTEN_KEEPALIVE int lissajous_a() { return a; }
extern "C" EMSCRIPTEN_KEEPALIVE int lissajous_b() { return b; }
extern "C" EMSCRIPTEN_KEEPALIVE int lissajous_phase() { return fi_st; }

// The state's ratio as an interval ("8:5 seksta mała", "8:5 minor sixth"), UTF-8.
extern "C" EMSCRIPTEN_KEEPALIVE const char *lissajous_interval(int polish) {
    static std::string text;
    text = interval_name(a, b, polish != 0);
    return text.c_str();
}

// Live input read as a figure: the page asks for a buffer of frames frames
// (a second at the context's rate, or at half or a third of it above 384
// kHz), copies that many stereo frames to it (interleaved left, right), then
// asks for the reading,
// its phase at the newest sample, as JSON:
// {"ok":true,"a":3,"b":2,"p":37,"text":"a = 3, ..."} or {"ok":false,"text":"reason"}.
constexpr int kListenFrames = 384000;
std::vector<float> g_listened;

// Null for more frames than kListenFrames: the page never writes past the buffer.
extern "C" EMSCRIPTEN_KEEPALIVE float *lissajous_listen_buffer(int frames) {
    if (frames < 1 || frames > kListenFrames) return nullptr;
    g_listened.resize(2 * static_cast<std::size_t>(frames));
    return g_listened.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char *lissajous_listen(int rate, int frames, int polish) {
    static std::string json;
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(frames, 0)), g_listened.size() / 2);
    const Reading r = listen(g_listened.data(), count, rate, 2, true);
    if (r.ok())
        json = "{\"ok\":true,\"a\":" + std::to_string(r.a) + ",\"b\":" + std::to_string(r.b) +
               ",\"p\":" + std::to_string(r.fi_st) + ",\"text\":\"" + reading_text(r, polish != 0) + "\"}";
    else
        json = "{\"ok\":false,\"text\":\"" + no_reading_text(r, polish != 0) + "\"}";
    return json.c_str();
}
