// web.cpp - backend hooks in a web page (Emscripten).
//
// The page (web.js, web_shell.html) owns a 640x480 canvas. The picture is
// shown there 1:1 whenever getch waits; getch sleeps through Asyncify until
// a key event has queued a code, so a waiting program uses no CPU and runs
// no timer. Key events are translated by web_keys.* into the core's queue.
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "device.h"
#include "web_keys.h"

extern "C" {
// From web.js.
void lj_open(int width, int height);
void lj_title(const char *utf8);
void lj_present(const std::uint32_t *rgba, int width, int height);
void lj_wait();  // returns after a key event (Asyncify)
void lj_closed();
}

namespace bgi {
namespace {

std::vector<std::uint32_t> g_rgba;  // the picture as the canvas takes it
std::uint32_t g_colours[16];        // palette as RGBA bytes in memory order
bool g_dirty = true;

void present() {
    const Canvas &c = dev.canvas;
    for (int y = 0; y < c.h; ++y) {
        const std::uint8_t *src = c.px + static_cast<long long>(y) * c.stride;
        std::uint32_t *dst = &g_rgba[static_cast<std::size_t>(y) * c.w];
        for (int x = 0; x < c.w; ++x) dst[x] = g_colours[src[x] & 15];
    }
    lj_present(g_rgba.data(), c.w, c.h);
    g_dirty = false;
}

}  // namespace

void backend_open(int width, int height) {
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = kPalette[i];
        const unsigned char bytes[4] = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                        static_cast<unsigned char>(rgb), 255};
        std::memcpy(&g_colours[i], bytes, 4);
    }
    g_rgba.assign(static_cast<std::size_t>(width) * height, g_colours[0]);
    lj_open(width, height);
    present();
}

void backend_title(const char *title) {
    std::string utf8(std::strlen(title) * 3 + 1, '\0');
    utf8_from_cp1250(title, &utf8[0], utf8.size());
    lj_title(utf8.c_str());
}

void backend_drawn() { g_dirty = true; }

void backend_wait() {
    if (g_dirty) present();
    while (!dev.keys.count) lj_wait();
}

void backend_close() {
    if (g_dirty) present();
    lj_closed();
}

}  // namespace bgi

// A keydown (or an on-screen key) from the page: true if it was the
// program's. Called while the program sleeps in getch, or before it starts.
extern "C" EMSCRIPTEN_KEEPALIVE int lj_key(const char *key, int shortcut) {
    return bgi::web_translate(key, shortcut != 0, bgi::dev.keys) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int lj_queued() { return bgi::dev.keys.count; }
