// headless.h - the backend with no window: keys from a source, every frame
// to a callback, the picture readable in memory.
//
// run() runs a program (the viewer's main, renamed) over a source of key
// codes and returns when the program returns, when the codes run out while
// it waits, or when the callback asks to stop. A frame is complete each time
// the program waits for a key and when it closes the window. getch outside
// run() finds no codes and ends the process with status 0, as if the window
// had been closed.
#ifndef BGI_HEADLESS_H
#define BGI_HEADLESS_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

#include "bgi/canvas.h"
#include "bgi/device.h"

namespace bgi::headless {

// Where getch's codes come from: a sequence, which must outlive the run,
// then a stream read one code at a time as the program asks, so that memory
// does not grow with their number. Either may be left out.
struct Keys {
    const unsigned char *codes = nullptr;
    std::size_t count = 0;
    std::FILE *stream = nullptr;

    static Keys of(const std::vector<unsigned char> &v) { return Keys{v.data(), v.size(), nullptr}; }
};

enum class End {
    Returned,   // the program returned (after Escape it closes the window first)
    InputEnd,   // the codes ran out while it waited
    ReadError,  // the stream failed while it waited
    Stopped,    // the callback asked to stop
};

struct Outcome {
    End end;
    int status;  // what the program returned, when it did
};

// Called with the picture at every complete frame; false stops the run.
using FrameHook = std::function<bool(const Canvas &)>;

Outcome run(int (*program)(), Keys keys, const FrameHook &on_frame = nullptr);

// The picture as it stands (empty before initwindow).
const Canvas &picture();

// Every graphics call, as it is made, goes to fn (null: to nothing), for the
// tools and tests that watch the sequence of calls.
using Trace = void (*)(const Call &);
void set_trace(Trace fn);

}  // namespace bgi::headless

#endif
