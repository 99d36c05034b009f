// windows_sound.cpp - with LISSAJOUS_SOUND=1, lissajous.exe plays the figure
// as the Linux window does: left = x and right = y through the one player,
// following every key, faded in and out; through winmm's waveOut, a system
// DLL. Without the variable nothing here runs and no device is opened; with
// it but no device, one line says so and the program goes on silent.
//
// The state reaches the sound's thread as one atomic word, as on Linux:
// the key loop never waits for the sound.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device.h"
#include "frame_hook.h"
#include "player.h"
#include "viewer.h"

namespace {

// 10 ms a buffer, 80 ms ahead: a loaded machine's late turn does not run dry.
constexpr int kRate = 48000, kBlock = 480, kBuffers = 8;

HWAVEOUT g_out = nullptr;
HANDLE g_done = nullptr;  // set by waveOut each time a buffer has played
FigurePlayer *g_player = nullptr;
WAVEHDR g_headers[kBuffers];
std::int16_t g_samples[kBuffers][2 * kBlock];
float g_block[2 * kBlock];
bool g_tried = false;
std::atomic<std::uint32_t> g_wanted{0};
std::atomic<bool> g_ending{false}, g_silent{false};

// One buffer of the player's samples, as 16-bit PCM, quantised as the WAV is.
void fill(WAVEHDR &h, std::int16_t *pcm) {
    const std::uint32_t w = g_wanted.load(std::memory_order_acquire);
    follow_word(*g_player, w);
    g_player->fill(g_block, kBlock);
    for (int i = 0; i < 2 * kBlock; ++i) pcm[i] = static_cast<std::int16_t>(std::lrintf(g_block[i] * 32767.0f));
    g_silent.store(g_player->silent(), std::memory_order_release);
    waveOutWrite(g_out, &h, sizeof h);
}

DWORD WINAPI play(LPVOID) {
    for (;;) {
        WaitForSingleObject(g_done, INFINITE);
        for (int i = 0; i < kBuffers; ++i)
            if (g_headers[i].dwFlags & WHDR_DONE) fill(g_headers[i], g_samples[i]);
        if (g_ending.load() && g_silent.load()) return 0;
    }
}

// At exit: fade out, so that the end does not click.
void fade_out() {
    g_wanted.store(g_wanted.load() & ~(1u << 31), std::memory_order_release);
    g_ending.store(true);
    for (int waited = 0; waited < 200 && !g_silent.load(std::memory_order_acquire); ++waited) Sleep(1);
    waveOutReset(g_out);
    for (int i = 0; i < kBuffers; ++i) waveOutUnprepareHeader(g_out, &g_headers[i], sizeof g_headers[i]);
    waveOutClose(g_out);
}

void open_sound() {
    g_tried = true;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = kRate * 4;
    g_done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const MMRESULT r = waveOutOpen(&g_out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(g_done), 0, CALLBACK_EVENT);
    if (r != MMSYSERR_NOERROR) {
        std::fprintf(stderr, "%s: no sound: no output device (waveOutOpen: error %u)\n", bgi::program_name(),
                     static_cast<unsigned>(r));
        g_out = nullptr;
        return;
    }
    g_wanted.store(packed_state(current_state(), true));
    g_player = new FigurePlayer(kRate, current_state(), true);
    for (int i = 0; i < kBuffers; ++i) {
        g_headers[i] = WAVEHDR{};
        g_headers[i].lpData = reinterpret_cast<LPSTR>(g_samples[i]);
        g_headers[i].dwBufferLength = sizeof g_samples[i];
        waveOutPrepareHeader(g_out, &g_headers[i], sizeof g_headers[i]);
        fill(g_headers[i], g_samples[i]);
    }
    CreateThread(nullptr, 0, play, nullptr, 0, nullptr);
    std::atexit(fade_out);
}

void follow() {
    if (!g_tried) open_sound();
    if (!g_out) return;
    g_wanted.store(packed_state(current_state(), true), std::memory_order_release);
}

[[maybe_unused]] const bool g_hooked = [] {
    const char *v = std::getenv("LISSAJOUS_SOUND");
    if (v && !std::strcmp(v, "1")) bgi::set_frame_hook(follow);
    return true;
}();

}  // namespace
