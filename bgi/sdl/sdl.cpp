// sdl.cpp - backend hooks on an SDL2 window: the presenters and the events.
//
// On X11 the canvas is shown at the window's top-left through SDL's window
// surface, every pixel an n x n block at the desktop's integer scale n: in
// 32 bits painted straight from the canvas's palette indices in one pass,
// in any other format blitted by SDL from an 8-bit palette surface over the
// canvas memory. With
// framebuffer acceleration off, SDL uses the native X11 framebuffer
// (MIT-SHM) rather than an OpenGL renderer: exact pixels, a fraction of the
// memory and start-up time. Wayland has no native framebuffer: there the
// blocks are painted into a streaming texture that the renderer copies 1:1. Either
// way only the rectangle that changed since the picture last shown is
// converted and sent. display.* finds the display first.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bgi/device.h"
#include "bgi/sdl/display.h"
#include "bgi/pacer.h"
#include "bgi/paint.h"
#include "bgi/program.h"
#include "bgi/scale.h"
#include "bgi/sdl/sdl_keys.h"

namespace bgi {
namespace {

SDL_Window *g_win = nullptr;
SDL_Surface *g_src = nullptr;  // the canvas as an 8-bit palette surface
Pacer g_pacer;
SDL_Surface *g_mid = nullptr;      // scaled in a window format other than 32 bits: the canvas in it
std::vector<std::uint8_t> g_last;  // the picture last shown
bool g_wayland = false;            // SDL's Wayland driver: no native framebuffer
SDL_Renderer *g_ren = nullptr;     // on Wayland, what shows the picture
SDL_Texture *g_tex = nullptr;      // on Wayland, the picture in blocks
int g_scale = 1;                   // every picture pixel as a g_scale x g_scale block
int g_shown_w = -1, g_shown_h = -1;
std::uint32_t g_colours[256];       // each palette index in the window's 32-bit format
Uint32 g_colours_format = 0;        // that format (0: none yet)

// The palette in a 32-bit format, as SDL's own blit maps it.
const std::uint32_t *colours_in(const SDL_PixelFormat *f) {
    if (g_colours_format != f->format) {
        const SDL_Palette *p = g_src->format->palette;
        for (int i = 0; i < 256; ++i) {
            const SDL_Color c = i < p->ncolors ? p->colors[i] : SDL_Color{255, 255, 255, 255};
            g_colours[i] = SDL_MapRGBA(f, c.r, c.g, c.b, c.a);
        }
        g_colours_format = f->format;
    }
    return g_colours;
}

// The rectangle to send: all of it, or what changed since it was last
// shown (a frame after a key redraws everything, but most of it is the
// same); it is then what was shown.
Rect to_send(bool full) {
    const Canvas &c = dev.canvas;
    if (g_last.size() != static_cast<std::size_t>(c.w) * c.h) {
        g_last.assign(static_cast<std::size_t>(c.w) * c.h, 0);
        full = true;
    }
    const Rect r = full ? Rect{0, 0, c.w, c.h} : changed_rect(c, g_last.data(), c.w);
    for (int y = r.y; y < r.y + r.h; ++y)
        std::memcpy(&g_last[static_cast<std::size_t>(y) * c.w + r.x], c.px + static_cast<long>(y) * c.stride + r.x,
                    static_cast<std::size_t>(r.w));
    return r;
}

// Wayland: the output's scale is the ratio of the window's pixels to its
// logical size. The picture's n is chosen as on X11, from that scale, or
// the program's scale, lowered until the window fits the output; a logical size
// of n / scale times the picture's gives it.
void wayland_scale() {
    int lw, lh, pw, ph;
    SDL_GetWindowSize(g_win, &lw, &lh);
    SDL_GetWindowSizeInPixels(g_win, &pw, &ph);
    const int output = lw > 0 && pw >= lw ? pw / lw : 1;
    const int wanted = program().scale;
    int room_w, room_h;
    screen_room(&room_w, &room_h);
    // The room in the output's pixels (no more than pick_scale counts in).
    auto pixels = [output](int logical) { return static_cast<int>(std::min(1L << 30, static_cast<long>(logical) * output)); };
    const int n = pick_scale(output, wanted, dev.canvas.w, dev.canvas.h, pixels(room_w), pixels(room_h));
    if (n == g_scale && g_tex) return;
    g_scale = n;
    if (n != output) {
        const int w = (dev.canvas.w * n + output - 1) / output, h = (dev.canvas.h * n + output - 1) / output;
        if (lw < w || lh < h) SDL_SetWindowSize(g_win, w, h);
    }
    if (g_tex) SDL_DestroyTexture(g_tex);
    g_tex = SDL_CreateTexture(g_ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, dev.canvas.w * n,
                              dev.canvas.h * n);
    if (!g_tex) fail(sdl_error("SDL_CreateTexture"));
    g_last.clear();  // the new texture holds nothing yet
}

void present_rendered(bool full) {
    static SDL_PixelFormat *const texture_format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    if (!g_tex || !texture_format) return;
    const Rect r = to_send(full);
    if (!r.empty()) {
        const SDL_Rect block{r.x * g_scale, r.y * g_scale, r.w * g_scale, r.h * g_scale};
        void *pixels;
        int pitch;
        if (SDL_LockTexture(g_tex, &block, &pixels, &pitch) != 0) return;
        // Painted straight into the texture's lock, which starts at the block.
        const Canvas &c = dev.canvas;
        paint_rect(c.px + static_cast<long>(r.y) * c.stride + r.x, c.stride, 0, 0, r.w, r.h, colours_in(texture_format), g_scale,
                   static_cast<unsigned char *>(pixels), pitch);
        SDL_UnlockTexture(g_tex);
    }
    SDL_SetRenderDrawColor(g_ren, 0, 0, 0, 255);
    SDL_RenderClear(g_ren);
    const SDL_Rect at{0, 0, g_src->w * g_scale, g_src->h * g_scale};
    SDL_RenderCopy(g_ren, g_tex, nullptr, &at);
    SDL_RenderPresent(g_ren);
    g_pacer.shown();
}

// The picture at the window's top-left, every pixel an n x n block; full:
// all of it, as after the window was covered.
void present(bool full = false) {
    if (g_wayland) return present_rendered(full);
    SDL_Surface *s = SDL_GetWindowSurface(g_win);
    if (!s) return;
    if (s->w != g_shown_w || s->h != g_shown_h) {
        full = true;
        // New or resized surface: black around the picture, which stays put.
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        g_shown_w = s->w;
        g_shown_h = s->h;
    }
    // In 32 bits (as X11 gives) the rectangle is painted straight into the
    // window's pixels, in blocks. Otherwise SDL converts it, at 1:1 into the
    // window's format, each row then widened into the window's n rows.
    const bool direct = s->format->BytesPerPixel == 4;
    if (!direct && g_scale > 1 && (!g_mid || g_mid->format->format != s->format->format)) {
        if (g_mid) SDL_FreeSurface(g_mid);
        g_mid = SDL_CreateRGBSurfaceWithFormat(0, g_src->w, g_src->h, s->format->BitsPerPixel, s->format->format);
        if (!g_mid) return;
        full = true;
    }
    const Rect r = to_send(full);
    if (r.empty()) {
        g_pacer.shown();
        return;
    }
    SDL_Rect at{r.x, r.y, r.w, r.h};
    if (direct) {
        // What fits the window's surface (a window resized smaller shows less).
        const int rows = std::min(r.y + r.h, s->h / g_scale) - r.y, cols = std::min(r.w, s->w / g_scale - r.x);
        if (cols > 0 && rows > 0) {
            if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
            paint_rect(dev.canvas.px, dev.canvas.stride, r.x, r.y, cols, rows, colours_in(s->format), g_scale,
                       static_cast<unsigned char *>(s->pixels), s->pitch);
            if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        }
    } else if (g_scale == 1) {
        SDL_Rect to = at;
        SDL_BlitSurface(g_src, &at, s, &to);
    } else {
        SDL_Rect to = at;
        SDL_BlitSurface(g_src, &at, g_mid, &to);
        // What fits the window's surface (a window resized smaller shows less).
        const int rows = std::min(r.y + r.h, s->h / g_scale) - r.y, cols = std::min(r.w, s->w / g_scale - r.x);
        if (cols > 0 && rows > 0) {
            if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
            widen_rect(static_cast<const unsigned char *>(g_mid->pixels), g_mid->pitch, r.x, r.y, cols, rows,
                       s->format->BytesPerPixel, g_scale, static_cast<unsigned char *>(s->pixels), s->pitch);
            if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        }
    }
    if (full) {
        SDL_UpdateWindowSurface(g_win);
    } else {
        const SDL_Rect shown{r.x * g_scale, r.y * g_scale, r.w * g_scale, r.h * g_scale};
        SDL_UpdateWindowSurfaceRects(g_win, &shown, 1);
    }
    g_pacer.shown();
}

// Ending leaves SDL as it is, for the system to clean up: SDL_Quit would
// close the second X connection over which SDL wakes its own wait, and read
// there the error for a wake-up event that reached the window after it was
// gone (on a busy server it can). Xlib would then print that error and end
// the program with status 1.
[[noreturn]] void quit_now() { std::exit(0); }

void handle(const SDL_Event &e) {
    switch (e.type) {
        case SDL_QUIT: quit_now();
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: quit_now();
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (g_wayland) wayland_scale();  // another output, perhaps of another scale
                    present(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // Wayland: the compositor's configure that makes the
                    // window active comes with the keyboard; SDL acknowledges
                    // it but commits nothing, and weston's desktop shell shows
                    // no frame committed before it until the next commit.
                    if (g_wayland) present(true);
                    break;
                default: break;
            }
            break;
        default: sdl_translate(e, dev.keys); break;
    }
}

}  // namespace

void backend_open(const Canvas &canvas) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // X11: the native framebuffer
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C in the terminal stays a signal
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // a viewer waiting for a key keeps nothing awake
    // A connection that the server drops as it is made must fail the write
    // (and be tried again), not end the program by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const double desktop = init_video();
    const char *driver = SDL_GetCurrentVideoDriver();
    g_wayland = driver && !std::strcmp(driver, "wayland");
    const int width = canvas.w, height = canvas.h;
    if (g_wayland) {
        // In logical size: the compositor gives a buffer of the output's
        // scale, which the picture then fills in whole blocks.
        g_win = SDL_CreateWindow("Windows BGI", 0, 0, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!g_win) fail(sdl_error("SDL_CreateWindow"));
        g_ren = SDL_CreateRenderer(g_win, -1, 0);
        if (!g_ren) fail(sdl_error("SDL_CreateRenderer"));
        wayland_scale();
    } else {
        int room_w, room_h;
        screen_room(&room_w, &room_h);
        g_scale = pick_scale(desktop, program().scale, width, height, room_w, room_h);
        g_win = SDL_CreateWindow("Windows BGI", 0, 0, width * g_scale, height * g_scale, SDL_WINDOW_RESIZABLE);
        if (!g_win) fail(sdl_error("SDL_CreateWindow"));
    }
    g_src = SDL_CreateRGBSurfaceWithFormatFrom(canvas.px, width, height, 8, canvas.stride, SDL_PIXELFORMAT_INDEX8);
    if (!g_src) fail(sdl_error("SDL_CreateRGBSurfaceWithFormatFrom"));
    SDL_Color colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = SDL_Color{static_cast<Uint8>(kPalette[i] >> 16),
                               static_cast<Uint8>(kPalette[i] >> 8),
                               static_cast<Uint8>(kPalette[i]), 255};
    SDL_SetPaletteColors(g_src->format->palette, colours, 0, 16);
    if (!g_wayland && !SDL_GetWindowSurface(g_win)) fail(sdl_error("SDL_GetWindowSurface"));
    present(true);
}

void backend_title(const char *title) {
    if (g_win) SDL_SetWindowTitle(g_win, utf8_from_cp1250(title).c_str());
}

void backend_call(const Call &) {}

void backend_drawn() {
    if (g_win && g_pacer.drawn(SDL_GetTicks64())) present();  // long drawing: show it at display rate
}

void backend_wait() {
    SDL_Event e;
    // Keys already pending are worked off without showing frames that the
    // next one replaces at once, unless the screen is a refresh behind.
    while (SDL_PollEvent(&e)) {
        handle(e);
        if (!queue_empty(dev.keys)) {
            if (g_pacer.behind(SDL_GetTicks64())) present();
            return;
        }
    }
    if (g_pacer.dirty) present();
    while (queue_empty(dev.keys)) {
        if (!SDL_WaitEvent(&e)) {
            std::fprintf(stderr, "%s: lost the graphics window: %s\n", program_name(), SDL_GetError());
            std::exit(1);
        }
        handle(e);
    }
}

// The window goes; SDL itself stays until the process ends (see quit_now).
void backend_close() {
    if (g_tex) SDL_DestroyTexture(g_tex);
    if (g_ren) SDL_DestroyRenderer(g_ren);
    g_tex = nullptr;
    g_ren = nullptr;
    if (g_win) SDL_DestroyWindow(g_win);
    if (g_src) SDL_FreeSurface(g_src);
    g_win = nullptr;
    g_src = nullptr;
}

}  // namespace bgi
