// graphics.cpp - the calls of graphics.h over the device state.
#include "bgi/graphics.h"

#include "bgi/device.h"
#include "bgi/frame_hook.h"
#include "bgi/program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace bgi {
// Holds the one Device the drawing calls work on. Each call below reports itself through trace,
// most of them before touching that state; those that paint then go through the canvas functions
// and end with backend_drawn. initwindow has to come first, since it allocates the pixels the
// canvas points at and resets colour, position and key queue.
Device dev;

namespace {
FrameDrawn g_frame_hook = nullptr;
Program g_program;
}  // namespace
void set_frame_hook(FrameDrawn hook) { g_frame_hook = hook; }
void set_program(const Program &p) { g_program = p; }
const Program &program() { return g_program; }

const char *program_name() {
    if (g_program.name) return g_program.name;
#if defined(__GLIBC__)
    return program_invocation_short_name;
#elif defined(_WIN32) || defined(__EMSCRIPTEN__)
    return "graphics";
#else
    return getprogname();
#endif
}
}  // namespace bgi

using bgi::dev;
using bgi::Op;

namespace {
inline void trace(Op op, int a = 0, int b = 0, int c = 0, int d = 0, const char *text = nullptr) {
    bgi::backend_call(bgi::Call{op, {a, b, c, d}, text});
}
}  // namespace

void initwindow(int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // Rounds up to a multiple of 4: width 5 gives (5 + 3) & ~3 = 8, and width 8 stays 8.
    const int stride = (width + 3) & ~3;  // rows on 4-byte boundaries, as DIBs want
    dev.pixels.assign(static_cast<std::size_t>(stride) * height, 0);
    // The canvas only borrows the vector's storage, which assign may have moved, so it is rebuilt
    // after every resize.
    dev.canvas = bgi::Canvas{dev.pixels.data(), width, height, stride};
    dev.colour = 15;
    dev.x = dev.y = 0;
    dev.keys = bgi::KeyQueue{};
    trace(Op::Open, width, height);
    bgi::backend_open(dev.canvas);
}

void setwindowtitle(const char *title) {
    trace(Op::Title, 0, 0, 0, 0, title);
    bgi::backend_title(title);
}

void setcolor(int colour) {
    trace(Op::Colour, colour);
    // The trace above carries the argument as given, while the state keeps its low four bits: 17
    // becomes 1 and -1 becomes 15.
    dev.colour = colour & 15;
}

void moveto(int x, int y) {
    trace(Op::Move, x, y);
    dev.x = x;
    dev.y = y;
}

void lineto(int x, int y) {
    trace(Op::Line, x, y);
    bgi::canvas_line(dev.canvas, dev.x, dev.y, x, y, dev.colour);
    dev.x = x;
    dev.y = y;
    bgi::backend_drawn();
}

void putpixel(int x, int y, int colour) {
    trace(Op::Pixel, x, y, colour);
    bgi::canvas_pixel(dev.canvas, x, y, colour);
    bgi::backend_drawn();
}

void rectangle(int left, int top, int right, int bottom) {
    trace(Op::Rect, left, top, right, bottom);
    bgi::canvas_rect(dev.canvas, left, top, right, bottom, dev.colour);
    bgi::backend_drawn();
}

void outtextxy(int x, int y, const char *text) {
    trace(Op::Text, x, y, 0, 0, text);
    bgi::canvas_text(dev.canvas, x, y, text, dev.colour);
    bgi::backend_drawn();
}

int getch(void) {
    if (!dev.canvas.px) {
        std::fprintf(stderr, "%s: getch called before initwindow\n", bgi::program_name());
        std::exit(1);
    }
    // Runs once per getch, even when a code is already queued, and before any wait.
    if (bgi::g_frame_hook) bgi::g_frame_hook();
    unsigned char code;
    while (!bgi::queue_pop(dev.keys, &code)) bgi::backend_wait();
    // Traced only now, unlike the other calls, because the record carries the code that was
    // popped.
    trace(Op::Key, code);
    return code;
}

void cleardevice(void) {
    trace(Op::Clear);
    bgi::canvas_fill(dev.canvas, 0);
    dev.x = dev.y = 0;
    bgi::backend_drawn();
}

void closegraph(void) {
    trace(Op::Close);
    bgi::backend_close();
}
