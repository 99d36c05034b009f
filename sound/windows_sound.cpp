// windows_sound.cpp - with LISSAJOUS_SOUND=1, lissajous.exe plays the figure
// as the Linux window does: left = x and right = y through the one player,
// following every key, faded in and out; through winmm's waveOut, a system
// DLL. Without the variable nothing here runs and no device is opened; with
// it but no device, one line says so and the program goes on silent.
//
// The state reaches the sound's thread as sound_follow hands it on, as on Linux.
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bgi/device.h"
#include "sound/player.h"
#include "sound/sound_follow.h"
#include "viewer/viewer.h"

namespace {

// 20 ms a buffer, four of them, 80 ms ahead: a loaded machine's late turn
// does not run dry, and a key is heard within 100 ms. (20 ms is the usual
// advice for waveOut on Windows.)
constexpr int kRate = 48000, kBlock = 960, kBuffers = 4;

HWAVEOUT g_out = nullptr;
HANDLE g_done = nullptr;  // set by waveOut each time a buffer has played
FigurePlayer *g_player = nullptr;
WAVEHDR g_headers[kBuffers];
std::int16_t g_samples[kBuffers][2 * kBlock];
float g_block[2 * kBlock];

// One buffer of the player's samples, as 16-bit PCM, quantised as the WAV is.
void fill(WAVEHDR &h, std::int16_t *pcm) {
    sound_follow::fill(*g_player, g_block, kBlock);
    for (int i = 0; i < 2 * kBlock; ++i) pcm[i] = static_cast<std::int16_t>(std::lrintf(g_block[i] * 32767.0f));
    waveOutWrite(g_out, &h, sizeof h);
}

DWORD WINAPI play(LPVOID) {
    for (;;) {
        WaitForSingleObject(g_done, INFINITE);
        for (int i = 0; i < kBuffers; ++i)
            if (g_headers[i].dwFlags & WHDR_DONE) fill(g_headers[i], g_samples[i]);
        if (sound_follow::faded_out()) return 0;
    }
}

void fade_out() {
    sound_follow::fade_out([](int ms) { Sleep(static_cast<DWORD>(ms)); });
    waveOutReset(g_out);
    for (int i = 0; i < kBuffers; ++i) waveOutUnprepareHeader(g_out, &g_headers[i], sizeof g_headers[i]);
    waveOutClose(g_out);
}

bool open_sound() {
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
        return false;
    }
    g_player = new FigurePlayer(kRate, current_state(), true);
    // All four queued before any plays: a late turn between two writes
    // cannot leave a hole at the start.
    waveOutPause(g_out);
    for (int i = 0; i < kBuffers; ++i) {
        g_headers[i] = WAVEHDR{};
        g_headers[i].lpData = reinterpret_cast<LPSTR>(g_samples[i]);
        g_headers[i].dwBufferLength = sizeof g_samples[i];
        waveOutPrepareHeader(g_out, &g_headers[i], sizeof g_headers[i]);
        fill(g_headers[i], g_samples[i]);
    }
    waveOutRestart(g_out);
    CreateThread(nullptr, 0, play, nullptr, 0, nullptr);
    std::atexit(fade_out);
    return true;
}

[[maybe_unused]] const bool g_hooked = sound_follow::hook(open_sound);

}  // namespace
