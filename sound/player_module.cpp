// player_module.cpp - the one player as a WebAssembly module of its own,
// with no imports, for the page's audio thread: an AudioWorklet instantiates
// it there from its bytes (the page's Emscripten module cannot run in a
// worklet without SharedArrayBuffer, which a page opened from a file lacks).
//
// One player a module: begin() makes it, fading in from silence or at full
// loudness (as the WAV writer's starts); set() and
// on() follow the page; fill() makes the next frames, interleaved left and
// right, at the address it returns.
#include <new>

#include "sound/player.h"

namespace {

constexpr int kMaxFrames = 4096;
alignas(FigurePlayer) unsigned char g_storage[sizeof(FigurePlayer)];
FigurePlayer *g_player = nullptr;
float g_out[2 * kMaxFrames];

}  // namespace

extern "C" {

__attribute__((export_name("begin"))) void begin(int rate, int a, int b, int phase, int full) {
    g_player = new (g_storage) FigurePlayer(rate, State{a, b, phase}, !full);
}

__attribute__((export_name("set"))) void set(int a, int b, int phase) { g_player->set(State{a, b, phase}); }

__attribute__((export_name("on"))) void on(int sounding) {
    if (sounding) g_player->start(); else g_player->stop();
}

__attribute__((export_name("glide"))) void glide(double degrees_per_second) { g_player->glide(degrees_per_second); }

__attribute__((export_name("silent"))) int silent() { return g_player->silent(); }

__attribute__((export_name("fill"))) float *fill(int frames) {
    if (frames > kMaxFrames) frames = kMaxFrames;
    g_player->fill(g_out, static_cast<std::size_t>(frames));
    return g_out;
}

}  // extern "C"
