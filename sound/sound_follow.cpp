// sound_follow.cpp - the state handed from the key loop to the sound.
#include "sound/sound_follow.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bgi/frame_hook.h"
#include "sound/player.h"
#include "viewer/viewer.h"

namespace sound_follow {
namespace {

// a, b and the phase, and whether it sounds, in one word; and whether the
// player has faded to silence.
std::atomic<std::uint32_t> g_wanted{0};
std::atomic<bool> g_silent{false}, g_ending{false};
bool (*g_open)() = nullptr;
bool g_tried = false, g_playing = false;

void follow() {
    g_wanted.store(packed_state(current_state(), true), std::memory_order_release);
    if (!g_tried) {
        g_tried = true;
        g_playing = g_open();
    }
}

}  // namespace

bool hook(bool (*open)()) {
    const char *v = std::getenv("LISSAJOUS_SOUND");
    if (!v || std::strcmp(v, "1") != 0) return false;
    g_open = open;
    bgi::set_frame_hook(follow);
    return true;
}

void fill(FigurePlayer &player, float *out, std::size_t frames) {
    follow_word(player, g_wanted.load(std::memory_order_acquire));
    player.fill(out, frames);
    g_silent.store(player.silent(), std::memory_order_release);
}

void fade_out(void (*sleep_ms)(int)) {
    if (!g_playing) return;
    g_wanted.store(g_wanted.load() & ~(1u << 31), std::memory_order_release);
    g_ending.store(true);
    for (int waited = 0; waited < 200 && !g_silent.load(std::memory_order_acquire); ++waited) sleep_ms(1);
}

bool faded_out() { return g_ending.load() && g_silent.load(std::memory_order_acquire); }

}  // namespace sound_follow
