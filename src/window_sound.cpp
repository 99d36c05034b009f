// window_sound.cpp - with LISSAJOUS_SOUND=1, the window's figure is heard
// through SDL's audio, left = x and right = y, following every key. Without
// the variable nothing here runs and no audio device is opened. With it but
// no device, one line says so and the program goes on silent.
//
// The state reaches the audio thread as one atomic word that its callback
// reads at every block: the key loop never waits for the sound, nor the
// sound for the key loop.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device.h"
#include "frame_hook.h"
#include "player.h"
#include "viewer.h"

namespace {

SDL_AudioDeviceID g_device = 0;
FigurePlayer *g_player = nullptr;  // made once, used by the audio thread until the process ends
bool g_tried = false;

// a, b and the phase, and whether it sounds, in one word; and whether the
// player has faded to silence.
std::atomic<std::uint32_t> g_wanted{0};
std::atomic<bool> g_silent{false};

void fill(void *, Uint8 *stream, int len) {
    const std::uint32_t w = g_wanted.load(std::memory_order_acquire);
    follow_word(*g_player, w);
    g_player->fill(reinterpret_cast<float *>(stream), static_cast<std::size_t>(len) / (2 * sizeof(float)));
    g_silent.store(g_player->silent(), std::memory_order_release);
}

// At exit: fade out, so that the end does not click.
void fade_out() {
    g_wanted.store(g_wanted.load() & ~(1u << 31), std::memory_order_release);
    for (int waited = 0; waited < 200 && !g_silent.load(std::memory_order_acquire); ++waited) SDL_Delay(1);
    SDL_CloseAudioDevice(g_device);
}

void open_sound() {
    g_tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "%s: no sound: %s\n", bgi::program_name(), SDL_GetError());
        return;
    }
    // 48 kHz float stereo if the device takes it; SDL converts the format,
    // and the samples are made at whatever rate the device runs.
    SDL_AudioSpec want{}, got{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 10 ms: a key is heard at once
    want.callback = fill;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!g_device) {
        std::fprintf(stderr, "%s: no sound: %s\n", bgi::program_name(), SDL_GetError());
        return;
    }
    // The device stays paused, its callback not called, until the player is made.
    g_wanted.store(packed_state(current_state(), true));
    g_player = new FigurePlayer(got.freq, current_state(), true);
    std::atexit(fade_out);
    SDL_PauseAudioDevice(g_device, 0);
}

void follow() {
    if (!g_tried) open_sound();
    if (!g_device) return;
    g_wanted.store(packed_state(current_state(), true), std::memory_order_release);
}

[[maybe_unused]] const bool g_hooked = [] {
    const char *v = std::getenv("LISSAJOUS_SOUND");
    if (v && !std::strcmp(v, "1")) bgi::set_frame_hook(follow);
    return true;
}();

}  // namespace
