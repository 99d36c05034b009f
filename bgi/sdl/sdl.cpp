// sdl.cpp - backend hooks on an SDL2 window.
//
// The canvas is shown at the window's top-left through SDL's window
// surface, blitted from an 8-bit palette surface over the canvas memory:
// 1:1, or at the desktop's integer scale with every pixel an n x n block.
// With framebuffer acceleration off, SDL uses the native X11 framebuffer
// (MIT-SHM) rather than an OpenGL renderer: exact pixels, a fraction of the
// memory and start-up time.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device.h"
#include "pacer.h"
#include "scale.h"
#include "sdl_keys.h"
#include "x11_connect.h"

namespace bgi {
namespace {

SDL_Window *g_win = nullptr;
SDL_Surface *g_src = nullptr;  // the canvas as an 8-bit palette surface
Pacer g_pacer;
SDL_Surface *g_mid = nullptr;  // the canvas in the window's format, when scaled
std::vector<std::uint8_t> g_last;  // the picture last shown, when scaled
bool g_wayland = false;         // SDL's Wayland driver: no native framebuffer
SDL_Renderer *g_ren = nullptr;  // on Wayland, what shows the picture
SDL_Texture *g_tex = nullptr;   // on Wayland, the picture in blocks
int g_scale = 1;                // every picture pixel as a g_scale x g_scale block
int g_shown_w = -1, g_shown_h = -1;
// How long the X server may take to complete a connection's setup (or stay
// too busy to accept one) before we call it silent: tens of round trips even
// over a slow forwarded link, and nothing of our own start-up (loading
// libraries, SDL's set-up) counts.
constexpr auto kAnswerDeadline = std::chrono::seconds(10);

[[noreturn]] void fail(const std::string &why) {
    std::fprintf(stderr, "%s: cannot open the graphics window: %s\n", program_name(), why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// SDL's reason, or the step that failed when it gives none.
std::string sdl_error(const char *step) {
    const char *why = SDL_GetError();
    return why && *why ? why : std::string(step) + " failed";
}

std::string display_name() {
    const char *d = std::getenv("DISPLAY");
    return d && *d ? d : "";
}

// The desktop's scale on X11: GDK_SCALE when it is a whole number, as the
// desktop sets it for its programs; otherwise the Xft.dpi resource over 96.
double x11_scale(Display *d) {
    if (const int n = whole_scale(std::getenv("GDK_SCALE"))) return n;
    const char *resources = XResourceManagerString(d);
    if (!resources) return 1.0;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    char *type = nullptr;
    XrmValue value{};
    double scale = 1.0;
    if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const double dpi = std::strtod(value.addr, nullptr);
        if (dpi > 0) scale = dpi / 96.0;
    }
    if (db) XrmDestroyDatabase(db);
    return scale;
}

// Connects to the X server and waits for its answer to the connection
// setup, under a deadline: a server that accepts the connection and never
// answers would otherwise block SDL_Init for ever. A busy server is tried
// again until the deadline; one that is not there fails at once.
// Returns the desktop's scale as the connection tells it (see x11_scale).
double probe_x11(const std::string &display, std::chrono::steady_clock::time_point deadline) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_until(lock, deadline, [&] { return done; })) fail("display " + display + " does not answer");
    });
    Display *d = x11_open(display, deadline);
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
    if (!d) fail("cannot connect to X display " + display);
    const double scale = x11_scale(d);
    XCloseDisplay(d);
    return scale;
}

// The compositor's socket, found as libwayland finds it: WAYLAND_DISPLAY
// (wayland-0 by default), a path of its own or a name in XDG_RUNTIME_DIR.
// Without one, fail here with one line rather than let libwayland print its
// own and SDL say only that Wayland is not available.
void probe_wayland() {
    const char *name = std::getenv("WAYLAND_DISPLAY");
    std::string socket = name && *name ? name : "wayland-0";
    if (socket[0] != '/') {
        const char *dir = std::getenv("XDG_RUNTIME_DIR");
        if (!dir || *dir != '/')
            fail("no Wayland compositor to show it on (XDG_RUNTIME_DIR is not set) and DISPLAY is not set");
        socket = std::string(dir) + "/" + socket;
    }
    struct stat st;
    if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        fail("no Wayland compositor at " + socket + " and DISPLAY is not set");
}

// Returns the desktop's scale (1 when it cannot tell).
double init_video() {
    const std::string display = display_name();
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const char *chosen = std::getenv("SDL_VIDEODRIVER");
    if (display.empty() && !(wayland && *wayland) && !chosen)
        fail("no display to show it on (DISPLAY is not set)");
    // Only the driver the environment names: a failed X11 connection must
    // not fall through to other drivers and their own messages.
    if (!chosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, display.empty() ? "wayland" : "x11");
    const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    const bool x11 = !display.empty() && (!chosen || !std::strcmp(chosen, "x11"));
    double desktop = 1.0;
    if (x11) desktop = probe_x11(display, deadline);
    if (display.empty() && (!chosen || !std::strcmp(chosen, "wayland"))) probe_wayland();

    // SDL opens a connection of its own, which a busy server may refuse too.
    Backoff backoff;
    while (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (x11 && std::chrono::steady_clock::now() < deadline && x11_server_there(display)) {
            SDL_Quit();
            backoff.wait();
            continue;
        }
        std::string why = sdl_error("SDL_Init");
        if (!display.empty())
            why = "cannot connect to X display " + display +
                  (why == "x11 not available" ? std::string() : " (" + why + ")");
        fail(why);
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))
        fail(std::string("no display to show it on (only SDL's invisible '") +
             (driver ? driver : "?") + "' driver is available)");
    return desktop;
}

// The room on the screen the window opens on (the one at the top-left).
void screen_room(int *w, int *h) {
    SDL_Rect r{0, 0, 0, 0};
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0 && b.x <= 0 && b.y <= 0 && b.x + b.w > 0 && b.y + b.h > 0) {
            r = b;
            break;
        }
    }
    if (r.w <= 0 && n > 0) SDL_GetDisplayBounds(0, &r);
    *w = r.w > 0 ? r.w : 1 << 30;
    *h = r.h > 0 ? r.h : 1 << 30;
}

// Wayland: the output's scale is the ratio of the window's pixels to its
// logical size; LISSAJOUS_SCALE asks for another n, which a logical size
// of n / scale times the picture's gives.
void wayland_scale() {
    int lw, lh, pw, ph;
    SDL_GetWindowSize(g_win, &lw, &lh);
    SDL_GetWindowSizeInPixels(g_win, &pw, &ph);
    const int output = lw > 0 && pw >= lw ? pw / lw : 1;
    const int wanted = scale_override(std::getenv("LISSAJOUS_SCALE"));
    const int n = wanted ? wanted : output;
    if (n == g_scale && g_tex) return;
    g_scale = n;
    if (wanted) {
        const int w = (dev.canvas.w * n + output - 1) / output, h = (dev.canvas.h * n + output - 1) / output;
        if (lw < w || lh < h) SDL_SetWindowSize(g_win, w, h);
    }
    if (g_tex) SDL_DestroyTexture(g_tex);
    g_tex = SDL_CreateTexture(g_ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, dev.canvas.w * n,
                              dev.canvas.h * n);
    if (!g_tex) fail(sdl_error("SDL_CreateTexture"));
}

// Wayland has no native framebuffer: the picture, widened into blocks on
// the CPU, is copied 1:1 into the window's pixels by the renderer.
void present_rendered() {
    if (!g_tex) return;
    if (!g_mid) {
        g_mid = SDL_CreateRGBSurfaceWithFormat(0, g_src->w, g_src->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!g_mid) return;
    }
    SDL_BlitSurface(g_src, nullptr, g_mid, nullptr);
    void *pixels;
    int pitch;
    if (SDL_LockTexture(g_tex, nullptr, &pixels, &pitch) != 0) return;
    widen_rect(static_cast<const unsigned char *>(g_mid->pixels), g_mid->pitch, 0, 0, g_mid->w, g_mid->h, 4, g_scale,
               static_cast<unsigned char *>(pixels), pitch);
    SDL_UnlockTexture(g_tex);
    SDL_SetRenderDrawColor(g_ren, 0, 0, 0, 255);
    SDL_RenderClear(g_ren);
    const SDL_Rect at{0, 0, g_mid->w * g_scale, g_mid->h * g_scale};
    SDL_RenderCopy(g_ren, g_tex, nullptr, &at);
    SDL_RenderPresent(g_ren);
    g_pacer.shown();
}

// The picture at the window's top-left, every pixel an n x n block; full:
// all of it, as after the window was covered.
void present(bool full = false) {
    if (g_wayland) return present_rendered();
    SDL_Surface *s = SDL_GetWindowSurface(g_win);
    if (!s) return;
    if (s->w != g_shown_w || s->h != g_shown_h) {
        full = true;
        // New or resized surface: black around the picture, which stays put.
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        g_shown_w = s->w;
        g_shown_h = s->h;
    }
    if (g_scale == 1) {
        SDL_Rect at{0, 0, g_src->w, g_src->h};
        SDL_BlitSurface(g_src, nullptr, s, &at);
        SDL_UpdateWindowSurface(g_win);
        g_pacer.shown();
        return;
    }
    // Scaled: only the rectangle that changed since the picture last shown
    // (a frame after a key redraws everything, but most of it is the same),
    // converted at 1:1 into the window's format, each row then widened into
    // the window's n rows.
    if (!g_mid || g_mid->format->format != s->format->format) {
        if (g_mid) SDL_FreeSurface(g_mid);
        g_mid = SDL_CreateRGBSurfaceWithFormat(0, g_src->w, g_src->h, s->format->BitsPerPixel, s->format->format);
        if (!g_mid) return;
        full = true;
    }
    const Canvas &c = dev.canvas;
    if (g_last.size() != static_cast<std::size_t>(c.w) * c.h) {
        g_last.assign(static_cast<std::size_t>(c.w) * c.h, 0);
        full = true;
    }
    SDL_Rect r{0, 0, c.w, c.h};
    if (!full) {
        int top = c.h, bottom = -1, left = c.w, right = -1;
        for (int y = 0; y < c.h; ++y) {
            const std::uint8_t *now = c.px + static_cast<long>(y) * c.stride;
            const std::uint8_t *was = &g_last[static_cast<std::size_t>(y) * c.w];
            const int l = row_first_diff(now, was, c.w);
            if (l < 0) continue;
            left = std::min(left, l);
            right = std::max(right, row_last_diff(now, was, c.w));
            top = std::min(top, y);
            bottom = y;
        }
        if (right < 0) {
            g_pacer.shown();
            return;  // nothing changed
        }
        r = SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    }
    for (int y = r.y; y < r.y + r.h; ++y)
        std::memcpy(&g_last[static_cast<std::size_t>(y) * c.w + r.x], c.px + static_cast<long>(y) * c.stride + r.x,
                    static_cast<std::size_t>(r.w));
    SDL_Rect at = r;
    SDL_BlitSurface(g_src, &r, g_mid, &at);
    // What fits the window's surface (a window resized smaller shows less).
    const int rows = std::min(r.y + r.h, s->h / g_scale) - r.y, cols = std::min(r.w, s->w / g_scale - r.x);
    if (cols > 0 && rows > 0) {
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        widen_rect(static_cast<const unsigned char *>(g_mid->pixels), g_mid->pitch, r.x, r.y, cols, rows,
                   s->format->BytesPerPixel, g_scale, static_cast<unsigned char *>(s->pixels), s->pitch);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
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
                default: break;
            }
            break;
        default: sdl_translate(e, dev.keys); break;
    }
}

}  // namespace

void backend_open(int width, int height) {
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
    int room_w, room_h;
    screen_room(&room_w, &room_h);
    if (g_wayland) {
        // In logical size: the compositor gives a buffer of the output's
        // scale, which the picture then fills in whole blocks.
        g_win = SDL_CreateWindow("Windows BGI", 0, 0, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!g_win) fail(sdl_error("SDL_CreateWindow"));
        g_ren = SDL_CreateRenderer(g_win, -1, 0);
        if (!g_ren) fail(sdl_error("SDL_CreateRenderer"));
        wayland_scale();
    } else {
        g_scale = pick_scale(desktop, scale_override(std::getenv("LISSAJOUS_SCALE")), width, height, room_w, room_h);
        g_win = SDL_CreateWindow("Windows BGI", 0, 0, width * g_scale, height * g_scale, SDL_WINDOW_RESIZABLE);
        if (!g_win) fail(sdl_error("SDL_CreateWindow"));
    }
    g_src = SDL_CreateRGBSurfaceWithFormatFrom(dev.canvas.px, width, height, 8, dev.canvas.stride,
                                               SDL_PIXELFORMAT_INDEX8);
    if (!g_src) fail(sdl_error("SDL_CreateRGBSurfaceWithFormatFrom"));
    SDL_Color colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = SDL_Color{static_cast<Uint8>(kPalette[i] >> 16),
                               static_cast<Uint8>(kPalette[i] >> 8),
                               static_cast<Uint8>(kPalette[i]), 255};
    SDL_SetPaletteColors(g_src->format->palette, colours, 0, 16);
    if (!g_wayland && !SDL_GetWindowSurface(g_win)) fail(sdl_error("SDL_GetWindowSurface"));
    present();
}

void backend_title(const char *title) {
    std::string utf8(std::strlen(title) * 3 + 1, '\0');
    utf8_from_cp1250(title, &utf8[0], utf8.size());
    if (g_win) SDL_SetWindowTitle(g_win, utf8.c_str());
}

void backend_drawn() {
    if (g_win && g_pacer.drawn(SDL_GetTicks64())) present();  // long drawing: show it at display rate
}

void backend_wait() {
    SDL_Event e;
    // Keys already pending are worked off without showing frames that the
    // next one replaces at once, unless the screen is a refresh behind.
    while (SDL_PollEvent(&e)) {
        handle(e);
        if (dev.keys.count) {
            if (g_pacer.behind(SDL_GetTicks64())) present();
            return;
        }
    }
    if (g_pacer.dirty) present();
    while (!dev.keys.count) {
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
