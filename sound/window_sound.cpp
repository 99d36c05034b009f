// window_sound.cpp - with LISSAJOUS_SOUND=1, the window's figure is heard
// through SDL's audio, left = x and right = y, following every key. Without
// the variable nothing here runs and no audio device is opened. With it but
// no device, one line says so and the program goes on silent.
//
// The state reaches the audio thread as sound_follow hands it on.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "bgi/device.h"
#include "sound/player.h"
#include "sound/sound_follow.h"
#include "viewer/viewer.h"

namespace {

SDL_AudioDeviceID g_device = 0;
FigurePlayer *g_player = nullptr;  // made once, used by the audio thread until the process ends

void fill(void *, Uint8 *stream, int len) {
    sound_follow::fill(*g_player, reinterpret_cast<float *>(stream), static_cast<std::size_t>(len) / (2 * sizeof(float)));
}

void fade_out() {
    sound_follow::fade_out([](int ms) { SDL_Delay(static_cast<Uint32>(ms)); });
    SDL_CloseAudioDevice(g_device);
}

// ALSA writes its own diagnostics on stderr when it finds no card, some
// eight lines before SDL's one error: its library is opened first, as SDL
// itself would open it (the same copy), and told to keep them.
extern "C" void alsa_quiet(const char *, int, const char *, int, const char *, ...) {}

void quieten_alsa() {
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(alsa_quiet);
}

bool open_sound() {
    quieten_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "%s: no sound: %s\n", bgi::program_name(), SDL_GetError());
        return false;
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
        return false;
    }
    // The device stays paused, its callback not called, until the player is made.
    g_player = new FigurePlayer(got.freq, current_state(), true);
    std::atexit(fade_out);
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

[[maybe_unused]] const bool g_hooked = sound_follow::hook(open_sound);

}  // namespace
