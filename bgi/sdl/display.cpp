// display.cpp - finding the display the window opens on: the X server
// (under a deadline, tried again while busy) or the Wayland compositor, and
// the one SDL video driver that goes with it.
#include "bgi/sdl/display.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "bgi/device.h"
#include "bgi/scale.h"
#include "bgi/sdl/x11_connect.h"

namespace bgi {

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

namespace {

// How long the X server may take to complete a connection's setup (or stay
// too busy to accept one) before we call it silent: tens of round trips even
// over a slow forwarded link, and nothing of our own start-up (loading
// libraries, SDL's set-up) counts.
constexpr auto kAnswerDeadline = std::chrono::seconds(10);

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

}  // namespace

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

}  // namespace bgi
