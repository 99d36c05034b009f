// device.h - the contract between graphics.cpp and a backend: the state the
// calls share and the hooks each backend (sdl/, win32/, web/, headless/)
// provides.
#ifndef BGI_DEVICE_H
#define BGI_DEVICE_H

#include <vector>

#include "bgi/canvas.h"
#include "bgi/keys.h"

namespace bgi {

// One call of graphics.h, as it is made.
enum class Op { Open, Title, Colour, Move, Line, Pixel, Rect, Text, Key, Clear, Close, Count };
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
};

extern Device dev;

// Name for messages on stderr.
const char *program_name();

// Opens the window (or its stand-in) for the canvas; on failure prints one
// line on stderr and exits non-zero.
void backend_open(const Canvas &canvas);
void backend_title(const char *title);
// Every call, before it acts (only the headless backend looks).
void backend_call(const Call &call);
// After every call that changed the picture.
void backend_drawn();
// getch found the queue empty: show the picture, then return once a code
// is queued (or end the process when the window is closed).
void backend_wait();
void backend_close();

}  // namespace bgi

#endif
