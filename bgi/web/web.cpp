// web.cpp - backend hooks in a web page (Emscripten).
//
// The page gives a canvas, which web.js sizes to the picture. The picture is
// shown there 1:1 whenever getch waits; getch sleeps through Asyncify until
// a key event has queued a code, so a waiting program uses no CPU and runs
// no timer. Key events are translated by web_keys.* into the core's queue.
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bgi/web/web.h"

#include "bgi/device.h"
#include "bgi/web/web_keys.h"

extern "C" {
// From web.js.
void lj_open(int width, int height);
void lj_title(const char *utf8);
// The rectangle x, y, w, h of the picture changed since the last call.
void lj_present(const std::uint32_t *rgba, int width, int height, int x, int y, int w, int h);
void lj_wait();  // returns after a key event (Asyncify)
void lj_closed();
}

namespace bgi {
namespace {

std::vector<std::uint32_t> g_rgba;  // the picture as the canvas takes it
std::vector<std::uint8_t> g_shown;  // the colour indices it was made from
std::uint32_t g_colours[16];        // palette as RGBA bytes in memory order
bool g_dirty = true;
std::vector<unsigned char> g_preload;  // codes getch takes first, as if typed
std::size_t g_preloaded = 0;

// Only the rectangle that changed since the last picture is converted: a
// frame after a key redraws everything, but most of it is the same black
// and the same axes.
void present() {
    const Canvas &c = dev.canvas;
    const Rect r = changed_rect(c, g_shown.data(), c.w);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint8_t *src = c.px + static_cast<long long>(y) * c.stride;
        std::uint8_t *old = &g_shown[static_cast<std::size_t>(y) * c.w];
        std::uint32_t *dst = &g_rgba[static_cast<std::size_t>(y) * c.w];
        for (int x = r.x; x < r.x + r.w; ++x) dst[x] = g_colours[src[x] & 15];
        std::memcpy(old + r.x, src + r.x, static_cast<std::size_t>(r.w));
    }
    lj_present(g_rgba.data(), c.w, c.h, r.x, r.y, r.w, r.h);
    g_dirty = false;
}

}  // namespace

void backend_open(const Canvas &canvas) {
    const int width = canvas.w, height = canvas.h;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = kPalette[i];
        const unsigned char bytes[4] = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                        static_cast<unsigned char>(rgb), 255};
        std::memcpy(&g_colours[i], bytes, 4);
    }
    g_rgba.assign(static_cast<std::size_t>(width) * height, g_colours[0]);
    g_shown.assign(static_cast<std::size_t>(width) * height, 0xFF);  // nothing shown yet
    lj_open(width, height);
    present();
}

void backend_title(const char *title) { lj_title(utf8_from_cp1250(title).c_str()); }

void backend_call(const Call &) {}

void backend_drawn() { g_dirty = true; }

void backend_wait() {
    // Preloaded codes are worked off without showing the frames between,
    // also codes preloaded while getch slept (the page then wakes it).
    for (;;) {
        if (g_preloaded < g_preload.size()) {
            queue_push(dev.keys, g_preload[g_preloaded++]);
            return;
        }
        if (!queue_empty(dev.keys)) return;
        if (g_dirty) present();
        lj_wait();
    }
}

namespace web {
void preload(const std::vector<unsigned char> &codes) {
    g_preload = codes;
    g_preloaded = 0;
}
}  // namespace web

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

extern "C" EMSCRIPTEN_KEEPALIVE int lj_queued() { return bgi::queue_length(bgi::dev.keys); }

// Codes still to be worked off: preloaded or queued.
extern "C" EMSCRIPTEN_KEEPALIVE int lj_pending() {
    return static_cast<int>(bgi::g_preload.size() - bgi::g_preloaded) + bgi::queue_length(bgi::dev.keys);
}
