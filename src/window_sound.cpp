// window_sound.cpp - with LISSAJOUS_SOUND=1, the window's figure is heard
// through SDL's audio, left = x and right = y, following every key. Without
// the variable nothing here runs and no audio device is opened. With it but
// no device, one line says so and the program goes on silent.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device.h"
#include "frame_hook.h"
#include "sound.h"
#include "viewer.h"

namespace {

SDL_AudioDeviceID g_device = 0;
FigureSound *g_sound = nullptr;  // made once, used by the audio thread until the process ends
bool g_tried = false;

void fill(void *, Uint8 *stream, int len) {
    g_sound->fill(reinterpret_cast<float *>(stream), static_cast<std::size_t>(len) / (2 * sizeof(float)));
}

// At exit: fade out, so that the end does not click.
void fade_out() {
    SDL_LockAudioDevice(g_device);
    g_sound->stop();
    SDL_UnlockAudioDevice(g_device);
    for (int waited = 0; waited < 200; ++waited) {
        SDL_LockAudioDevice(g_device);
        const bool silent = g_sound->silent();
        SDL_UnlockAudioDevice(g_device);
        if (silent) break;
        SDL_Delay(1);
    }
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
    g_sound = new FigureSound(got.freq, current_state(), true);
    std::atexit(fade_out);
    SDL_PauseAudioDevice(g_device, 0);
}

void follow() {
    if (!g_tried) open_sound();
    if (!g_device) return;
    SDL_LockAudioDevice(g_device);
    g_sound->set(current_state());
    SDL_UnlockAudioDevice(g_device);
}

[[maybe_unused]] const bool g_hooked = [] {
    const char *v = std::getenv("LISSAJOUS_SOUND");
    if (v && !std::strcmp(v, "1")) bgi::set_frame_hook(follow);
    return true;
}();

}  // namespace
