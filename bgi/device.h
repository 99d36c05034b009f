// device.h - the state behind graphics.h and the hooks a backend provides.
//
// graphics.cpp implements the public calls once over this state; each
// backend (sdl/, win32/, web/, headless/) adds the five hooks below.
#ifndef BGI_DEVICE_H
#define BGI_DEVICE_H

#include <vector>

#include "canvas.h"
#include "keys.h"

namespace bgi {

// One call as the trace sees it (tests and tools watch the call sequence).
enum class Op { Open, Title, Colour, Move, Line, Pixel, Rect, Text, Key, Clear, Close };
struct Call {
    Op op;
    int v[4];           // the int arguments in order; Key: the code returned
    const char *text;   // Title, Text
};

struct Device {
    std::vector<std::uint8_t> pixels;
    Canvas canvas;
    int colour = 15;
    int x = 0, y = 0;
    KeyQueue keys;
    void (*trace)(const Call &) = nullptr;
};

extern Device dev;

// Name for messages on stderr.
const char *program_name();

// Opens the window (or its stand-in) for dev.canvas; on failure prints one
// line on stderr and exits non-zero.
void backend_open(int width, int height);
void backend_title(const char *title);
// After every call that changed the picture.
void backend_drawn();
// getch found the queue empty: show the picture, then return once a code
// is queued (or end the process when the window is closed).
void backend_wait();
void backend_close();

}  // namespace bgi

#endif
