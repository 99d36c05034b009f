// key_parts.cpp - the viewer's steps between a key and the screen, each
// timed alone: the same calls the window backend makes, on the frames of
// the key measured, and the send and the wait on the server the window is
// on; and the two steps the painting replaced, as they were.
#include "key_parts.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bgi/graphics.h"
#include "measure.h"
#include "bgi/paint.h"
#include "bgi/scale.h"
#include "viewer/viewer.h"
#include "viewer_run.h"

namespace {

// Even on purpose of the callers: steps that pick a frame by i % 2 run each of the two frames 1000
// times.
constexpr int kRounds = 2000;

// Hands the round's index to the step, so a step can alternate between two frames and never work
// on the same one twice running. ms_since gives milliseconds, hence the factor: 0.034 ms is kept
// as 34 µs. The median keeps a few interrupted rounds from moving the figure.
template <class Step>
double median_us(Step step) {
    std::vector<double> us;
    for (int i = 0; i < kRounds; ++i) {
        const auto t = Clock::now();
        step(i);
        us.push_back(1000 * ms_since(t));
    }
    return median(us);
}

// A window's picture in shared memory on the server, as SDL's X11 framebuffer keeps it.
struct Shared {
    // Null when the display could not be opened; img and shm are then unset, so callers test d
    // before anything else.
    Display *d = nullptr;
    XShmSegmentInfo shm{};
    XImage *img = nullptr;
    Shared(const std::string &display, int w, int h) {
        d = XOpenDisplay(display.c_str());
        if (!d) return;
        const int scr = DefaultScreen(d);
        img = XShmCreateImage(d, DefaultVisual(d, scr), DefaultDepth(d, scr), ZPixmap, nullptr, &shm, w, h);
        // Sized by the image's own row length, which the server's pixel format and padding decide,
        // not by w times a pixel size.
        shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img->bytes_per_line) * h, IPC_CREAT | 0600);
        shm.shmaddr = img->data = static_cast<char *>(shmat(shm.shmid, nullptr, 0));
        XShmAttach(d, &shm);
        // XShmAttach only queues its request. The sync makes the server attach before the segment
        // is marked for removal on the next line.
        XSync(d, False);
        shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides have let go
    }
    ~Shared() {
        if (!d) return;
        XShmDetach(d, &shm);
        shmdt(shm.shmaddr);
        XCloseDisplay(d);
    }
    unsigned char *pixels() const { return reinterpret_cast<unsigned char *>(img->data); }
};

// The palette surface over a frame, as the window backend makes it.
SDL_Surface *palette_surface(std::vector<std::uint8_t> &frame) {
    // The surface borrows the frame's bytes without copying, so the vector must outlive it and
    // must not be resized meanwhile. One byte a pixel makes the pitch 640.
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), 640, 480, 8, 640, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[16];
    // Palette entries are 0xRRGGBB and each cast keeps the low byte: 0xAA5500 gives 170, 85, 0.
    for (int i = 0; i < 16; ++i)
        colours[i] = SDL_Color{static_cast<Uint8>(bgi::kPalette[i] >> 16), static_cast<Uint8>(bgi::kPalette[i] >> 8),
                               static_cast<Uint8>(bgi::kPalette[i]), 255};
    SDL_SetPaletteColors(s->format->palette, colours, 0, 16);
    return s;
}

// The drawing, the change found, and the painting: now in one pass, and as
// it was, SDL's blit and then the widening.
void picture_parts(std::vector<std::uint8_t> (&frames)[2], const bgi::Rect &r, int n, const Shared &to, KeyParts &p) {
    initwindow(640, 480);
    // Opening and closing the graphics window stay outside the timing; a round is just the clear
    // and the redraw.
    p.frame = median_us([](int) {
        cleardevice();
        klatka();
    });
    closegraph();
    std::vector<std::uint8_t> last = frames[0];
    // last starts as frames[0] and round 0 compares frames[1] with it, round 1 frames[0], and so
    // on. Copying the rectangle makes last equal to the frame just compared, since all outside it
    // already matched. Without the copy every second round would compare equal frames.
    p.change = median_us([&](int i) {
        const bgi::Canvas c{frames[(i + 1) % 2].data(), 640, 480, 640};
        const bgi::Rect d = bgi::changed_rect(c, last.data(), 640);
        for (int y = d.y; y < d.y + d.h; ++y)
            std::memcpy(&last[static_cast<std::size_t>(y) * 640 + d.x], &c.px[static_cast<std::size_t>(y) * 640 + d.x],
                        static_cast<std::size_t>(d.w));
    });
    SDL_Surface *src[2] = {palette_surface(frames[0]), palette_surface(frames[1])};
    SDL_Surface *mid = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
    // One ready 32-bit value for each possible index byte, in mid's format. They go into the
    // window's pixels unconverted, so that layout has to match the X image's.
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const SDL_Color c = src[0]->format->palette->colors[i];
        colours[i] = SDL_MapRGBA(mid->format, c.r, c.g, c.b, c.a);
    }
    p.paint = median_us([&](int i) {
        bgi::paint_rect(frames[i % 2].data(), 640, r.x, r.y, r.w, r.h, colours, n, to.pixels(), to.img->bytes_per_line);
    });
    p.convert = median_us([&](int i) {
        // Built anew each round because SDL writes the clipped rectangle back into dst.
        SDL_Rect at{r.x, r.y, r.w, r.h}, dst = at;
        SDL_BlitSurface(src[i % 2], &at, mid, &dst);
    });
    // Reads what the convert rounds left in mid, so it has to come after them. At 1× there is
    // nothing to widen and scale stays 0.
    if (n > 1)
        p.scale = median_us([&](int) {
            bgi::widen_rect(static_cast<const unsigned char *>(mid->pixels), mid->pitch, r.x, r.y, r.w, r.h, 4, n, to.pixels(),
                            to.img->bytes_per_line);
        });
    SDL_FreeSurface(mid);
    for (SDL_Surface *s : src) SDL_FreeSurface(s);
}

// The send and the wait for the server, as SDL's framebuffer update makes them.
void server_parts(const Shared &from, const bgi::Rect &r, int n, KeyParts &p) {
    Display *d = from.d;
    const int scr = DefaultScreen(d);
    const Window win = XCreateSimpleWindow(d, RootWindow(d, scr), 0, 0, 640 * n, 480 * n, 0, 0, 0);
    XMapWindow(d, win);
    // Creating and mapping the window is finished here, so its cost does not fall into the first
    // round.
    XSync(d, False);
    std::vector<double> send, wait;
    for (int i = 0; i < kRounds; ++i) {
        const auto t = Clock::now();
        // The rectangle is in picture pixels and is scaled for both source and target: x 10, w 30
        // at n = 2 becomes x 20, w 60. False asks for no completion event; the XSync below does
        // the waiting.
        XShmPutImage(d, win, DefaultGC(d, scr), from.img, r.x * n, r.y * n, r.x * n, r.y * n, r.w * n, r.h * n, False);
        // Pushes the queued request out to the server, so send includes the write to the socket.
        XFlush(d);
        // One stamp ends the send and starts the wait, leaving no gap between the two figures.
        const auto sent = Clock::now();
        XSync(d, False);
        send.push_back(1000 * std::chrono::duration<double, std::milli>(sent - t).count());
        wait.push_back(1000 * ms_since(sent));
    }
    p.send = median(send), p.wait = median(wait);
}

}  // namespace

// Derives the rectangle from the two headless frames, then times the steps on it. picture_parts
// runs first and leaves painted pixels in the shared image, which server_parts then sends. If the
// display does not open, every figure stays 0.
KeyParts key_parts(const std::string &display, const KeyCase &k, int n) {
    KeyParts p;
    std::vector<std::uint8_t> frames[2] = {headless_frame(k.before), headless_frame(k.after)};
    const bgi::Canvas now{frames[1].data(), 640, 480, 640};
    const bgi::Rect r = bgi::changed_rect(now, frames[0].data(), 640);
    const Shared window(display, 640 * n, 480 * n);
    if (!window.d) return p;
    picture_parts(frames, r, n, window, p);
    server_parts(window, r, n, p);
    return p;
}

// Indexed by scale, so parts[0] is not read.
std::string key_path_notes(const KeyParts parts[3], const KeyRounds &b) {
    char text[4096];
    const KeyParts &one = parts[1], &two = parts[2];
    // The arguments must keep the order of the placeholders. The last is a ratio of times at 2×:
    // painting 150 µs against 100 + 200 prints 0.50.
    std::snprintf(
        text, sizeof text,
        "\n## A key's way to the screen\n\n"
        "A press of Right (b up) redraws the whole frame, and the window is sent the %d×%d rectangle that changed "
        "(the panel and the curve's square). Its limit answers the same key by sending the same rectangle of one of two "
        "pictures it made before the first key, with plain `XPutImage`, through the socket, doing nothing else; the viewer sends it through shared memory (MIT-SHM), as SDL's X11 "
        "framebuffer does, and then waits for the server to have drawn it (SDL's `XSync`, which shared memory needs "
        "before the next frame may touch the pixels). Between the key and the send the viewer draws the frame "
        "(%.0f µs), finds what changed against the picture shown (%.0f µs) and paints that rectangle into the "
        "window's pixels: %.0f µs at 1×, %.0f µs at 2×. The send itself takes %.0f µs and the wait %.0f µs at 1×, "
        "%.0f µs at 2×. What the p99 (%.2f ms at 1×, %.2f ms at 2×) holds beyond these is the key's way through the "
        "server to the program and the grab that sees the change, which the limit pays too.\n\n"
        "Before, the painting was two passes: SDL's blit from the palette into a 32-bit copy of the frame at 1:1 "
        "(%.0f µs), and at 2× each row of that copy widened into blocks in the window's pixels (%.0f µs). It is now "
        "one pass from the palette's indices straight into the window's blocks, with no copy in between: at 2× "
        "%.2f of the time the two took, both timed alone in this run. The wait for the key is on the X connection "
        "itself (SDL waits on its socket; with only video open it never polls on a timer), and nothing else "
        "between the key and the send goes to the server.\n",
        b.sent.w, b.sent.h, one.frame, one.change, one.paint, two.paint, one.send, one.wait, two.wait, b.ours[1], b.ours[2],
        one.convert, two.scale, two.paint / (two.convert + two.scale));
    return text;
}
